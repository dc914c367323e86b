/*
 * Checks text for UTF-8 and writes it as a JSON string or with terminal escapes. sequenceAt
 * decodes one sequence at the front of a view; isUtf8 and terminalText call it in a loop and drop
 * what it measured until the view is empty. Where it refuses the bytes, isUtf8 gives up, while
 * terminalText escapes one byte and goes on. jsonString works byte by byte and decodes nothing.
 */
#include "text_escapes.h"

#include <cstdint>
#include <cstdio>

namespace tolmi::odds {
namespace {

std::string escaped(const char* format, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The length of the UTF-8 sequence at the start of `text` and its code point, or 0 when the
// bytes there are no UTF-8.
std::size_t sequenceAt(std::string_view text, std::uint32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // C0 and C1 could only begin overlong forms of U+0000 to U+007F. They are refused as leads, so
    // the overlong check below needs only lengths 3 and 4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0u) != 0x80u)
            return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

bool isUtf8(std::string_view text)
{
    while (!text.empty()) {
        std::uint32_t code = 0;
        const std::size_t length = sequenceAt(text, code);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string jsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            quoted += escaped("\\u%04x", static_cast<unsigned char>(c));
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

std::string terminalText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        std::uint32_t code = 0;
        const std::size_t length = sequenceAt(text, code);
        if (length == 0) {
            shown += escaped("\\x%02x", static_cast<unsigned char>(text[0]));
            // Only one byte goes, since the next may begin a valid sequence: E2 82 41 becomes
            // \xe2\x82A, with the A kept.
            text.remove_prefix(1);
            continue;
        }
        if (code < 0x20 || code == 0x7F)
            shown += escaped("\\x%02x", code);
        else if (code >= 0x80 && code <= 0x9F)
            shown += escaped("\\u%04x", code);
        else
            shown += text.substr(0, length);
        text.remove_prefix(length);
    }
    return shown;
}

} // namespace tolmi::odds
