#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Integers as the fields hold them: text to a signed 32-bit integer and back.
namespace tolmi {

// Leading spaces (and only spaces) are skipped; then either decimal with an optional sign,
// or hexadecimal after "$", "x", "X", "0x" or "0X" up to FFFFFFFF, taken as two's complement.
// Anything else, trailing spaces included, gives no value.
std::optional<std::int32_t> parseInteger(std::string_view text) noexcept;

// Plain decimal, "-" before negatives, no grouping.
std::string formatInteger(std::int32_t value);

// The message of a failed conversion; "%s" stands for the whole text as it was given.
inline constexpr std::string_view kInvalidIntegerFormat = "'%s' is not a valid integer value";

// That message for `text`.
std::string invalidIntegerMessage(std::string_view text);

} // namespace tolmi
