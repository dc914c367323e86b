/*
 * Converts text to a signed 32-bit integer and back, and words the failure. Parsing strips leading
 * spaces, then a hex prefix or a sign, and hands the rest to one digit reader with the limit for
 * that form; the sign is applied last, on unsigned bits.
 */
#include "integer_text.h"

#include <charconv>

namespace tolmi {
namespace {

constexpr std::uint64_t kLargestHex = 0xFFFF'FFFFull;
constexpr std::uint64_t kLargestPositive = 2'147'483'647ull;
// A magnitude, one above the positive limit, since -2147483648 has no positive counterpart in 32
// bits.
constexpr std::uint64_t kLargestNegative = 2'147'483'648ull;

int hexDigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads one or more digits of the given base up to the end of the text; stops early (and
// fails) once the value passes the limit, so long runs of digits cannot overflow.
std::optional<std::uint64_t> digitsUpTo(std::string_view digits, int base, std::uint64_t limit) noexcept
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = hexDigitValue(c);
        // Letters fail in decimal here too: 'a' gives 10, which is not below base 10.
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after every digit, so value never exceeds 0xFFFFFFFF before the next
        // multiplication by at most 16.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

bool startsWithHexPrefix(std::string_view text, std::size_t& prefixLength) noexcept
{
    if (text.starts_with("0x") || text.starts_with("0X")) {
        prefixLength = 2;
        return true;
    }
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        prefixLength = 1;
        return true;
    }
    return false;
}

} // namespace

std::optional<std::int32_t> parseInteger(std::string_view text) noexcept
{
    const std::size_t firstNonSpace = text.find_first_not_of(' ');
    if (firstNonSpace == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(firstNonSpace);

    std::size_t prefixLength = 0;
    // A sign before a prefix fails: "-$1" is read as decimal and stops at "$".
    if (startsWithHexPrefix(text, prefixLength)) {
        const auto value = digitsUpTo(text.substr(prefixLength), 16, kLargestHex);
        if (!value)
            return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
    }

    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    const auto magnitude = digitsUpTo(text, 10, negative ? kLargestNegative : kLargestPositive);
    if (!magnitude)
        return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(*magnitude);
    // Unsigned negation wraps, so 2147483648 keeps its bits and becomes -2147483648; negating it
    // as a signed value would overflow.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

std::string formatInteger(std::int32_t value)
{
    char buffer[16];
    // The longest result, "-2147483648", takes 11 characters; to_chars writes no terminator, so
    // result.ptr marks the end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string invalidIntegerMessage(std::string_view text)
{
    std::string message(kInvalidIntegerFormat);
    message.replace(message.find("%s"), 2, text);
    return message;
}

} // namespace tolmi
