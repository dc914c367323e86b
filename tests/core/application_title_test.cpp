#include "core/application_title.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TitleCase {
    const char* name;
    const char* path;
    const char* title;
};

class ApplicationTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitle, ComesFromTheFileName)
{
    EXPECT_EQ(tolmi::applicationTitle(GetParam().path), GetParam().title);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Paths, ApplicationTitle,
    testing::Values(TitleCase{"upperCaseExe", "C:\\GAMES\\GAME.EXE", "Game"},
                    TitleCase{"cutAtFirstDot", "C:\\x\\win.big.exe", "win"},
                    TitleCase{"unixPath", "/usr/games/tolmi", "tolmi"},
                    TitleCase{"firstLetterKept", "/opt/TOLMI", "Tolmi"},
                    TitleCase{"lowerFirstStays", "/opt/tOLMI", "tolmi"},
                    TitleCase{"dotInFolderIgnored", "/opt/v1.0/Slot", "Slot"},
                    TitleCase{"mixedSeparators", "C:\\a/b\\Play.exe", "Play"},
                    TitleCase{"noFolder", "GAME.EXE", "Game"}, TitleCase{"dotFile", "/x/.hidden", ""},
                    TitleCase{"nonAsciiKept", "/x/ИГРА.exe", "ИГРА"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
