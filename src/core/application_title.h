#pragma once

#include <string>
#include <string_view>

namespace tolmi {

// The application's title from the full path of its executable: the file name after the last
// "/" or "\", cut at its first ".", with every character after the first in lower case.
// GAME.EXE gives "Game"; win.big.exe gives "win". Bytes outside ASCII are kept as they are, so a
// UTF-8 file name stays valid UTF-8.
std::string applicationTitle(std::string_view executablePath);

} // namespace tolmi
