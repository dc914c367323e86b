#pragma once

#include <cstdint>

namespace tolmi {

// The failure box ends a message with a full stop when its last character has a code above that
// of "." (46): after letters, digits, "/", ":", "?" and every character beyond ASCII. A message
// ending in a space, a line break, "!", "'", ")", ",", "-", "." or another code up to 46 is shown
// as it is, and so is an empty one.
constexpr bool wantsFullStop(std::uint32_t lastCharacterCode) noexcept { return lastCharacterCode > '.'; }

} // namespace tolmi
