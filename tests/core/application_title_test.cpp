/*
 * Checks how a title is made from a program's path: the folders go, the name is cut at its first
 * dot, the first character stays as it is and the rest goes through the lower-casing function. The
 * tests pass a marking function instead, so the expected titles show exactly where the text was
 * split. The table names its separators itself and gives the same results on each platform; the
 * last test leaves them to the build.
 */
#include "core/application_title.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stands in for the platform's lower-casing and shows exactly what it was given.
std::string marked(std::string_view text) { return "<" + std::string(text) + ">"; }

constexpr std::string_view kLinux = "/";
// Either character ends a folder, so the last one of either kind counts: both C:\a/b\Play.exe and
// C:\a\b/Play.exe give P<lay>.
constexpr std::string_view kWindows = "\\/";

struct TitleCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    std::string_view separators;
    const char* path;
    // The brackets enclose what was given to the lower-casing. "A" has none, so an empty rest is
    // not passed on. A first character of several bytes stays whole, while a stray or cut byte
    // counts as one character.
    const char* title;
};

class ApplicationTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitle, ComesFromTheFileName)
{
    EXPECT_EQ(tolmi::applicationTitle(GetParam().path, marked, GetParam().separators), GetParam().title);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Paths, ApplicationTitle,
    testing::Values(
        TitleCase{"unixPath",              kLinux,   "/usr/games/tolmi",     "t<olmi>"},
        TitleCase{"cutAtFirstDot",         kLinux,   "/opt/win.big.exe",     "w<in>"},
        TitleCase{"dotInFolderIgnored",    kLinux,   "/opt/v1.0/Slot",       "S<lot>"},
        TitleCase{"backslashIsACharacter", kLinux,   "/x/a\\Bc.exe",         "a<\\Bc>"},
        TitleCase{"noFolder",              kLinux,   "GAME.EXE",             "G<AME>"},
        TitleCase{"oneCharacter",          kLinux,   "/x/A.exe",             "A"},
        TitleCase{"dotFile",               kLinux,   "/x/.hidden",           ""},
        TitleCase{"onlyDots",              kLinux,   "/x/...",               ""},
        TitleCase{"endsInSeparator",       kLinux,   "/x/",                  ""},
        TitleCase{"emptyPath",             kLinux,   "",                     ""},
        TitleCase{"twoByteFirst",          kLinux,   "/x/ЁЛКА.exe",          "Ё<ЛКА>"},
        TitleCase{"fourByteFirst",         kLinux,   "/x/\U00010400\U00010400", "\U00010400<\U00010400>"},
        TitleCase{"strayByteFirst",        kLinux,   "/x/\x80" "AB",         "\x80<AB>"},
        TitleCase{"cutSequenceFirst",      kLinux,   "/x/\xD0" "AB",         "\xD0<AB>"},
        TitleCase{"windowsUpperCase",      kWindows, "C:\\GAMES\\GAME.EXE",  "G<AME>"},
        TitleCase{"windowsMixed",          kWindows, "C:\\a/b\\Play.exe",    "P<lay>"},
        TitleCase{"windowsSlashLast",      kWindows, "C:\\a\\b/Play.exe",    "P<lay>"},
        TitleCase{"windowsDotFile",        kWindows, "C:\\x\\.hidden",       ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ApplicationTitleSeparators, AreThePlatformsOwn)
{
    // A backslash separates folders only where the game is built for Windows.
#ifdef _WIN32
    EXPECT_EQ(tolmi::applicationTitle("C:\\x\\a\\Bc.exe", marked), "B<c>");
#else
    EXPECT_EQ(tolmi::applicationTitle("/x/a\\Bc.exe", marked), "a<\\Bc>");
#endif
}

} // namespace
