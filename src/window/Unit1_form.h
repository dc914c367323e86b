#pragma once

#include "platform/form_description.h"

// The description of the window chis of class Tchis.
const FormDescription& chisDescription();
