#pragma once

#include <string>

namespace tolmi {

// The text that the failure box shows for a failure's message: a full stop is appended when the
// message is not empty and its last byte has a code above that of "." (46). Letters, digits and
// every byte of a multi-byte UTF-8 character lie above it; spaces, line breaks and most
// punctuation ("!", "'", ")", ",", "-" ...) lie below, and such endings are shown unchanged.
std::string withFullStop(std::string message);

} // namespace tolmi
