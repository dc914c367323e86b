#pragma once

// Whether a field draws its border: the form description's setting, which the field applies.
enum class BorderStyle { None, Single };
