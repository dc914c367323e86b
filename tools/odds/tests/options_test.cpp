#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tolmi::odds;

namespace {

ParsedOptions parse(std::vector<std::string_view> arguments) { return parseOptions(arguments); }

TEST(Options, DefaultsToTheGamesOwnDefaultStake)
{
    const ParsedOptions parsed = parse({});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->stakes, std::vector<std::int32_t> {100});
    EXPECT_EQ(parsed.options->returnThrows, (std::vector<std::size_t> {10, 100, 1000}));
    EXPECT_FALSE(parsed.options->simulate);
}

TEST(Options, StakesReadLikeTheStakePrompt)
{
    const ParsedOptions parsed = parse({"--stake", "0x64", "--stake", "$FA", "--stake", "  -3", "--stake", "+2"});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->stakes, (std::vector<std::int32_t> {100, 250, -3, 2}));
}

TEST(Options, ReadsEveryOption)
{
    const ParsedOptions parsed = parse({"--simulate", "--games", "500", "--seed", "7", "--threads", "3", "--svg",
        "c.svg", "--throws", "25", "--endless-throws", "400", "--help"});
    ASSERT_TRUE(parsed.options);
    const Options& o = *parsed.options;
    EXPECT_TRUE(o.simulate);
    EXPECT_TRUE(o.help);
    EXPECT_EQ(o.games, 500u);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.threads, 3u);
    EXPECT_EQ(o.svgPath, "c.svg");
    EXPECT_EQ(o.returnThrows, std::vector<std::size_t> {25});
    EXPECT_EQ(o.endlessThrows, 400u);
}

struct BadLine {
    std::vector<std::string_view> arguments;
    std::string errorHas;
};

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, IsRefusedWithAClearMessage)
{
    const ParsedOptions parsed = parse(GetParam().arguments);
    EXPECT_FALSE(parsed.options);
    EXPECT_NE(parsed.error.find(GetParam().errorHas), std::string::npos) << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCommandLine,
    ::testing::Values(BadLine {{"--stake", "abc"}, "'abc' is not a valid integer value"},
        BadLine {{"--stake", "100 "}, "'100 ' is not a valid integer value"},
        BadLine {{"--stake", "2147483648"}, "not a valid integer value"}, BadLine {{"--stake"}, "needs a value"},
        BadLine {{"--games", "0"}, "from 1 to"}, BadLine {{"--games", "-5"}, "from 1 to"},
        BadLine {{"--threads", "x"}, "from 1 to"}, BadLine {{"--endless-throws", "3001"}, "from 1 to 3000"},
        BadLine {{"--svg", ""}, "file name"}, BadLine {{"--frobnicate"}, "unknown option"},
        BadLine {{"--svg", "a.svg", "--stake", "1", "--stake", "2"}, "single --stake"}));

TEST(Options, UsageNamesEveryOption)
{
    const std::string usage = usageText("tolmi-odds");
    for (const char* option :
        {"--stake", "--throws", "--svg", "--simulate", "--games", "--seed", "--threads", "--endless-throws", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
