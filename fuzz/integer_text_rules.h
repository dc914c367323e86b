#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A second, deliberately plain reading of the rules for integer texts, written apart from the
// game's own conversion so that the two can be held against each other. It favours being
// obviously right over being fast: a character-by-character recogniser for the forms, and limits
// checked by comparing digit strings, so no arithmetic can overflow on the way.
namespace integer_text_rules {

// The value of `text`, or nothing when the text is not an integer:
//   leading spaces (character 32 only), then either
//   decimal:     optional "+" or "-", one or more of 0-9, within -2147483648 .. 2147483647;
//   hexadecimal: "$", "x", "X", "0x" or "0X" (no sign), one or more hex digits, at most FFFFFFFF,
//                taken as a 32-bit two's-complement number;
//   and nothing after the last digit.
std::optional<std::int32_t> readInteger(std::string_view text);

// The failure message for `text`: the whole text, leading spaces included, between apostrophes.
std::string failureMessage(std::string_view text);

// Decimal digits with "-" before negatives, no plus sign, no leading zeros, "0" for zero.
std::string decimalText(std::int32_t value);

} // namespace integer_text_rules
