#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tolmi {

// The characters that end a folder's name in a path where the game runs. On Linux only "/" does:
// "\" is an ordinary character of a file name there. On Windows "\" and "/" both do.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "\\/";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// Turns a UTF-8 text to lower case, every character of it. The rules of Unicode come from the
// platform; a character's lower case may be longer than the character.
using LowerCase = std::function<std::string(std::string_view utf8)>;

// The application's title from the full path of its executable (UTF-8): the file name after the
// last separator, cut at its first ".", with every character after the first turned to lower
// case by `lowerCase`. GAME.EXE gives "Game"; win.big.exe gives "win"; a name that starts with
// "." gives the empty title. The first character is the first whole UTF-8 sequence, so a
// character of several bytes stays whole.
std::string applicationTitle(std::string_view executablePath, const LowerCase& lowerCase,
                             std::string_view separators = kPathSeparators);

} // namespace tolmi
