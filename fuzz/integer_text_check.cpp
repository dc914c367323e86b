/*
 * Runs one text through the game's integer routines and through a separate set of rules, and
 * describes the first difference, or returns nothing when they agree. The value comes first,
 * because it decides whether the failure message or the decimal text is compared next.
 */
#include "integer_text_check.h"

#include "core/integer_text.h"
#include "integer_text_rules.h"

#include <cstdint>
#include <cstdio>

namespace {

// The text in a form that survives a terminal: printable ASCII as it is, the rest as \xNN.
std::string shown(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and print as FFFFFFE9; the
        // cast keeps it to two digits. Quotes and backslashes are escaped too, so the output has
        // one reading.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out + "\"";
}

std::string shown(const std::optional<std::int32_t>& value)
{
    return value ? std::to_string(*value) : std::string("no value (failure)");
}

// Escapes the text itself, but expects both results already passed through shown().
std::string difference(std::string_view what, std::string_view text, const std::string& expected,
                       const std::string& got)
{
    return std::string(what) + " for " + shown(text) + ": expected " + expected + ", got " + got;
}

} // namespace

std::optional<std::string> findDisagreement(std::string_view text)
{
    const std::optional<std::int32_t> expected = integer_text_rules::readInteger(text);
    const std::optional<std::int32_t> got = tolmi::parseInteger(text);
    // Optionals differ also when just one is empty, so a failure never equals a value of 0. Past
    // this point both sides failed or both hold the same number.
    if (expected != got)
        return difference("value", text, shown(expected), shown(got));

    if (!got) {
        const std::string expectedMessage = integer_text_rules::failureMessage(text);
        const std::string gotMessage = tolmi::invalidIntegerMessage(text);
        if (expectedMessage != gotMessage)
            return difference("failure message", text, shown(expectedMessage), shown(gotMessage));
        return std::nullopt;
    }

    const std::string expectedDecimal = integer_text_rules::decimalText(*got);
    const std::string gotDecimal = tolmi::formatInteger(*got);
    if (expectedDecimal != gotDecimal)
        return difference("decimal text of the value", text, shown(expectedDecimal), shown(gotDecimal));
    // Round trip: the decimal text just written must parse to the value it came from.
    if (const auto readBack = tolmi::parseInteger(gotDecimal); readBack != got)
        return difference("reading back the decimal text", gotDecimal, shown(got), shown(readBack));
    return std::nullopt;
}
