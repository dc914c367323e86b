/*
 * Tests how command lines are read: the defaults, the forms a stake may take, the replay and
 * find-start requests, and the refusals. Each test passes its arguments through parse and looks
 * either at the filled options or at the error text. Two parameterised suites hold the tables of
 * cases, ReplayStake for the cutting of long stakes and BadCommandLine for refused lines, so a new
 * case of either kind is one more row.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tolmi::odds;

namespace {

// Lets a test write its arguments as a braced list. The vector holds views only, so the texts
// behind them must outlive the call.
ParsedOptions parse(std::vector<std::string_view> arguments) { return parseOptions(arguments); }

TEST(Options, DefaultsToTheGamesOwnDefaultStake)
{
    const ParsedOptions parsed = parse({});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->stakes, std::vector<std::int32_t>{100});
    // With no --throws there are three return lengths; a --throws given on the line replaces them
    // all, as ReadsEveryOption shows with {25}.
    EXPECT_EQ(parsed.options->returnThrows, (std::vector<std::size_t>{10, 100, 1000}));
    EXPECT_FALSE(parsed.options->simulate);
}

TEST(Options, StakesReadLikeTheStakePrompt)
{
    const ParsedOptions parsed =
        parse({"--stake", "0x64", "--stake=$FA", "--stake", "  -3", "--stake", "+2", "--stake=250", "--stake", "-12"});
    // Hexadecimal is read with 0x or $ (0x64 is 100, $FA is 250), and leading blanks and a plus
    // sign are accepted. Stakes keep the order of the line and are not merged, so 250 stands
    // twice. A trailing blank is refused, as \"100 \" shows among the bad lines.
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->stakes, (std::vector<std::int32_t>{100, 250, -3, 2, 250, -12}));
}

TEST(Options, ReplayKeepsTheStakeTextAsTyped)
{
    const ParsedOptions parsed = parse({"--replay=12:20:30.250", "--stake", " 0x10 ", "--throws=7", "--json"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    ASSERT_TRUE(parsed.options->replay);
    const ReplayRequest& replay = *parsed.options->replay;
    // 12 h 20 min 30 s is 43200 + 1200 + 30 = 44430 seconds, and .250 adds 250 milliseconds.
    EXPECT_EQ(replay.millisecond, 44'430'250u);
    EXPECT_EQ(replay.stakeText, " 0x10 "); // not an integer: the replay shows the game's failure
    EXPECT_EQ(replay.throws, 7u);
    EXPECT_TRUE(replay.json);

    // A plain number is the millisecond itself; this is the last one of the day, and 86400000 is
    // refused below. Without further options the stake is the text \"100\" and the number of
    // throws stays empty, which is different from 0.
    const ParsedOptions plain = parse({"--replay", "86399999"});
    ASSERT_TRUE(plain.options) << plain.error;
    EXPECT_EQ(plain.options->replay->stakeText, "100");
    EXPECT_FALSE(plain.options->replay->throws);
    EXPECT_FALSE(plain.options->replay->json);
}

// The prompt holds 255 UTF-16 units and never half a character: the replay's stake is cut there.
struct LongStake {
    // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    // Owned strings and not views, because several cases are put together at run time.
    std::string given;
    std::string replayed;
};

class ReplayStake : public testing::TestWithParam<LongStake> {};

TEST_P(ReplayStake, IsCutWhereThePromptCutsIt)
{
    const LongStake& stake = GetParam();
    // The stake has to be accepted however long it is: cutting it is no error, so parsed.options
    // must be set even for the case of 131000 digits.
    const ParsedOptions parsed = parse({"--replay=1", "--stake", stake.given});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->replay->stakeText, stake.replayed);
}

const std::string k255Digits(255, '7');
// 254 units but 508 bytes, one unit short of the limit. A cut that counted bytes would keep only
// about half of it.
const std::string kCyrillic254 = [] {
    std::string text;
    for (int i = 0; i < 254; ++i)
        text += "\u0434"; // one unit each, two bytes in UTF-8
    return text;
}();
// Outside the 16-bit range, so UTF-16 needs a surrogate pair for it, and UTF-8 four bytes.
const std::string kNotes = "\U0001D11E"; // two units

// After 254 units the pair would end at 256, so it is dropped whole and 254 units remain, not 255.
// After 253 digits it ends at exactly 255 and stays, and only the 9 behind it is cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayStake,
    testing::Values(LongStake{"fits_exactly", k255Digits, k255Digits},
                    LongStake{"one_digit_over", k255Digits + "8", k255Digits},
                    LongStake{"far_over", std::string(131'000, '5'), std::string(255, '5')},
                    LongStake{"two_byte_characters_over", kCyrillic254 + "\u0434\u0434", kCyrillic254 + "\u0434"},
                    LongStake{"pair_that_does_not_fit_whole", kCyrillic254 + kNotes, kCyrillic254},
                    LongStake{"pair_that_fits", std::string(253, '1') + kNotes + "9", std::string(253, '1') + kNotes}),
    [](const testing::TestParamInfo<LongStake>& info) { return std::string(info.param.name); });

TEST(Options, VersionAndHelpNeedNothingElse)
{
    EXPECT_TRUE(parse({"--version"}).options->version);
    EXPECT_TRUE(parse({"-h"}).options->help);
    EXPECT_NE(versionText().find("tolmi-odds 1."), std::string::npos);
}

TEST(Options, ReadsEveryOption)
{
    // Help is asked for last, and the options before it are still read and kept. The line also
    // mixes number, text and flag options, so a value taken by the wrong option would show.
    const ParsedOptions parsed = parse({"--simulate", "--games", "500", "--seed", "7", "--threads", "3", "--svg",
                                        "c.svg", "--throws", "25", "--endless-throws", "400", "--json", "--help"});
    ASSERT_TRUE(parsed.options);
    const Options& o = *parsed.options;
    EXPECT_TRUE(o.simulate);
    EXPECT_TRUE(o.help);
    EXPECT_EQ(o.games, 500u);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.threads, 3u);
    EXPECT_EQ(o.svgPath, "c.svg");
    EXPECT_EQ(o.returnThrows, std::vector<std::size_t>{25});
    EXPECT_EQ(o.endlessThrows, 400u);
    EXPECT_TRUE(o.json);
}

TEST(Options, ReadsASearchForTheStart)
{
    // The blank after a comma is accepted, and a roll may be negative. An empty entry, as in
    // \"1,,2\" or \"1,\", is refused below.
    const ParsedOptions parsed = parse({"--find-start", "333, 225,-4", "--stake", "$32", "--around", "00:00:30",
                                        "--within", "1", "--throws", "3", "--json", "--threads", "2"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    ASSERT_TRUE(parsed.options->findStart);
    const FindStartRequest& request = *parsed.options->findStart;
    EXPECT_EQ(request.rolls, (std::vector<std::int32_t>{333, 225, -4}));
    EXPECT_EQ(request.stakeText, "$32");
    // 00:00:30 is millisecond 30000; one minute earlier is -30000, which wraps to 86370000 on the
    // day's clock.
    EXPECT_EQ(request.first, 86'400'000u - 30'000u); // a minute either side, across midnight
    // Both ends count: 60000 before, 60000 after and the moment itself.
    EXPECT_EQ(request.count, 120'001u);
    EXPECT_EQ(request.throws, 3u);
    EXPECT_TRUE(request.json);
    EXPECT_EQ(request.threads, 2u);
    // Without --around, the whole day.
    EXPECT_EQ(parse({"--find-start=1"}).options->findStart->count, 86'400'000u);
}

struct BadLine {
    // Views are enough, as the rows below use string literals, which outlive the stored
    // parameters. A string built on the spot would leave them dangling.
    std::vector<std::string_view> arguments;
    // A part of the message, not the whole, so the wording around it may change. Most parts name
    // the option, the refused value or the limit, so that a line turned down for some other reason
    // does not pass the test.
    std::string errorHas;
};

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

// The cases sit close to the limits where there are any: 2147483648 is one above the largest
// 32-bit stake, 3001 one above the longest horizon, and 721 one above the widest --within. A time
// can fail in two ways with different messages: 24:00:00 has the right form but is out of range,
// while 12:20 is no time of day at all.
TEST_P(BadCommandLine, IsRefusedWithAClearMessage)
{
    // A refused line leaves options empty and puts the reason in error; both are checked, since a
    // message beside filled options would still let the program run.
    const ParsedOptions parsed = parse(GetParam().arguments);
    EXPECT_FALSE(parsed.options);
    EXPECT_NE(parsed.error.find(GetParam().errorHas), std::string::npos) << parsed.error;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, BadCommandLine,
    ::testing::Values(BadLine {{"--stake", "abc"}, "'abc' is not a valid integer value"},
        BadLine {{"--stake", "100 "}, "'100 ' is not a valid integer value"},
        BadLine {{"--stake", "2147483648"}, "not a valid integer value"}, BadLine {{"--stake"}, "--stake"},
        BadLine {{"--stake", "1", "2"}, "not expected: 2"}, BadLine {{"--throws", "0"}, "from 1 to"},
        BadLine {{"--games", "0"}, "from 1 to"}, BadLine {{"--games", "-5"}, "from 1 to"},
        BadLine {{"--threads", "x"}, "from 1 to"}, BadLine {{"--endless-throws", "3001"}, "from 1 to 3000"},
        BadLine {{"--svg", ""}, "file name"}, BadLine {{"--frobnicate"}, "not expected: --frobnicate"},
        BadLine {{"--svg", "a.svg", "--stake", "1", "--stake", "2"}, "single --stake"},
        BadLine {{"--replay", "24:00:00"}, "'24:00:00' is out of range"},
        BadLine {{"--replay", "12:60:00"}, "'12:60:00' is out of range"},
        BadLine {{"--replay", "-1"}, "'-1' is out of range"},
        BadLine {{"--replay", "86400000"}, "'86400000' is out of range"},
        BadLine {{"--replay", "12:20"}, "'12:20' is not a time of day"},
        BadLine {{"--replay", "1 2:00:00"}, "not a time of day"}, BadLine {{"--replay"}, "--replay"},
        BadLine {{"--replay", "1", "--throws", "0"}, "--throws: '0' is not a whole number"},
        BadLine {{"--replay", "1", "--throws", "-3"}, "--throws: '-3' is not a whole number"},
        BadLine {{"--replay", "1", "--stake", "1", "--stake", "2"}, "one --stake"},
        BadLine {{"--replay", "1", "--stake", "\xff"}, "not UTF-8"},
        BadLine {{"--replay", "1", "--simulate"}, "excludes"}, BadLine {{"--replay", "1", "--svg", "a.svg"}, "excludes"},
        BadLine {{"--find-start", "333,x"}, "'x' is not a roll"}, BadLine {{"--find-start", ""}, "needs the rolls"},
        BadLine {{"--find-start", "1,,2"}, "'' is not a roll"}, BadLine {{"--find-start", "1,"}, "'' is not a roll"},
        BadLine {{"--find-start", "1", "--stake", "abc"}, "opens with a failure"},
        BadLine {{"--find-start", "1", "--stake", "1", "--stake", "2"}, "one --stake"},
        BadLine {{"--find-start", "1", "--around", "12:00:00"}, "requires --within"},
        BadLine {{"--find-start", "1", "--within", "5"}, "requires --around"},
        BadLine {{"--around", "1", "--within", "1"}, "requires --find-start"},
        BadLine {{"--find-start", "1", "--around", "25:00:00", "--within", "5"}, "--around: '25:00:00' is out of range"},
        BadLine {{"--find-start", "1", "--around", "1", "--within", "0"}, "--within: '0' is not a whole number"},
        BadLine {{"--find-start", "1", "--around", "1", "--within", "721"}, "from 1 to 720"},
        BadLine {{"--find-start", "1", "--threads", "0"}, "--threads: '0'"},
        BadLine {{"--find-start", "1", "--simulate"}, "excludes"},
        BadLine {{"--find-start", "1", "--replay", "1"}, "excludes"}));
// clang-format on

TEST(Options, UsageNamesEveryOption)
{
    // The names listed here are kept by hand, so a new option has to be added to the list before
    // this test can miss it in the usage text.
    const std::string usage = usageText("tolmi-odds");
    for (const char* option :
         {"--stake", "--throws", "--svg", "--simulate", "--games", "--seed", "--threads", "--endless-throws", "--help",
          "--version", "--replay", "--json", "--find-start", "--around", "--within"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
