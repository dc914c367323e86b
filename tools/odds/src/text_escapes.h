#pragma once

#include <string>
#include <string_view>

// Texts from the command line, written where a terminal or a script reads them.
namespace tolmi::odds {

// Whether the bytes are UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF): only
// such text can reach the stake prompt.
bool isUtf8(std::string_view text);

// A JSON string, quotes included: '"' and '\' escaped, and control characters as \u00XX.
std::string jsonString(std::string_view text);

// The text as a terminal may show it: every control character (U+0000 to U+001F, U+007F and
// U+0080 to U+009F) and every byte that is not part of UTF-8 written as an escape (\x1b,
// \u0085, \xff), so that a stake such as ESC ] 0 ; x BEL cannot retitle the terminal or move
// its cursor. Everything else stays as it is.
std::string terminalText(std::string_view text);

} // namespace tolmi::odds
