#include "integer_text_rules.h"

#include <algorithm>

namespace integer_text_rules {
namespace {

// Where the recogniser stands after the characters read so far.
enum class Place {
    Spaces,         // only leading spaces so far
    AfterSign,      // a "+" or "-": a decimal digit must follow
    LoneZero,       // a single "0" with no sign: a decimal number, or the start of "0x"
    Decimal,        // inside the digits of a decimal number
    AfterHexPrefix, // "$", "x", "X", "0x" or "0X": a hex digit must follow
    Hex,            // inside the digits of a hexadecimal number
    Rejected,       // no form can match any more
};

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char lowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A number text as the recogniser found it: its form, its sign and its digits.
struct Reading {
    bool hex = false;
    bool negative = false;
    std::string digits; // lower case, as written (leading zeros kept)
};

Place step(Place place, char c, Reading& reading)
{
    switch (place) {
    case Place::Spaces:
        if (c == ' ')
            return Place::Spaces;
        if (c == '+' || c == '-') {
            reading.negative = c == '-';
            return Place::AfterSign;
        }
        if (c == '$' || c == 'x' || c == 'X')
            return Place::AfterHexPrefix;
        if (c == '0') {
            reading.digits += c;
            return Place::LoneZero;
        }
        if (isDecimalDigit(c)) {
            reading.digits += c;
            return Place::Decimal;
        }
        return Place::Rejected;
    case Place::AfterSign:
    case Place::Decimal:
        if (isDecimalDigit(c)) {
            reading.digits += c;
            return Place::Decimal;
        }
        return Place::Rejected;
    case Place::LoneZero:
        if (c == 'x' || c == 'X') {
            reading.digits.clear(); // the "0" was the first half of the prefix
            return Place::AfterHexPrefix;
        }
        if (isDecimalDigit(c)) {
            reading.digits += c;
            return Place::Decimal;
        }
        return Place::Rejected;
    case Place::AfterHexPrefix:
    case Place::Hex:
        if (isHexDigit(c)) {
            reading.hex = true;
            reading.digits += lowerCase(c);
            return Place::Hex;
        }
        return Place::Rejected;
    case Place::Rejected:
        break;
    }
    return Place::Rejected;
}

// Whether the digit string `digits` (no leading zeros, lower case) names a number no larger than
// `limit` (written the same way, in the same base): fewer digits, or as many and not above it
// in dictionary order, which for equal lengths is numeric order.
bool atMost(const std::string& digits, std::string_view limit)
{
    if (digits.size() != limit.size())
        return digits.size() < limit.size();
    return std::string_view(digits) <= limit;
}

int digitValue(char c) { return isDecimalDigit(c) ? c - '0' : c - 'a' + 10; }

} // namespace

std::optional<std::int32_t> readInteger(std::string_view text)
{
    Reading reading;
    Place place = Place::Spaces;
    for (char c : text) {
        place = step(place, c, reading);
        if (place == Place::Rejected)
            return std::nullopt;
    }
    if (place != Place::LoneZero && place != Place::Decimal && place != Place::Hex)
        return std::nullopt;

    std::string digits = reading.digits;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));

    std::string_view limit = "2147483647";
    if (reading.hex)
        limit = "ffffffff";
    else if (reading.negative)
        limit = "2147483648";
    if (!atMost(digits, limit))
        return std::nullopt;

    // Within the limit the value fits easily in 64 bits.
    const std::int64_t base = reading.hex ? 16 : 10;
    std::int64_t value = 0;
    for (char c : digits)
        value = value * base + digitValue(c);
    if (reading.negative)
        value = -value;
    if (reading.hex && value >= std::int64_t{1} << 31)
        value -= std::int64_t{1} << 32; // the top bit is the sign bit
    return static_cast<std::int32_t>(value);
}

std::string failureMessage(std::string_view text) { return "'" + std::string(text) + "' is not a valid integer value"; }

std::string decimalText(std::int32_t value)
{
    std::int64_t magnitude = value < 0 ? -std::int64_t{value} : std::int64_t{value};
    std::string reversed;
    do {
        reversed += static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        reversed += '-';
    return std::string(reversed.rbegin(), reversed.rend());
}

} // namespace integer_text_rules
