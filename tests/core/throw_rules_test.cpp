#include "core/pay_table.h"
#include "core/throw_rules.h"
#include "support/scripted_source.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tolmi::GameState;

GameState gameWith(std::int32_t coins, std::int32_t spread, std::int32_t netLoss = 0)
{
    GameState game;
    game.Coins = coins;
    game.Spread = spread;
    game.NetLoss = netLoss;
    return game;
}

struct ThrowCase {
    const char* name;
    std::int32_t coins, spread, digit, offset;
    // after the throw
    std::int32_t roll, coinsAfter, netLossAfter, spreadAfter;
    std::string_view message;
};

// A failing row names itself rather than dumping its bytes.
[[maybe_unused]] void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

class OneThrow : public testing::TestWithParam<ThrowCase> {};

TEST_P(OneThrow, FollowsTheRules)
{
    const ThrowCase& c = GetParam();
    GameState game = gameWith(c.coins, c.spread);
    ScriptedSource source;
    source.thenThrow(c.digit, c.offset, c.spread - 1);

    const std::string_view message = tolmi::throwOnce(game, source);

    EXPECT_EQ(game.Roll, c.roll);
    EXPECT_EQ(game.Coins, c.coinsAfter);
    EXPECT_EQ(game.NetLoss, c.netLossAfter);
    EXPECT_EQ(game.Spread, c.spreadAfter);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(source.steps(), 2u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, OneThrow, testing::Values(
    //         name                  coins spread digit        offset  roll coins net spread message
    ThrowCase{"lastCoinLost",            1,  15, digit::k333,      5,   338,   0,  1,  14, tolmi::kNoCoinsMessage},
    ThrowCase{"lastCoinWins111",         1,  15, digit::k111,      0,   111,   1,  0,  19, "Ты выйграл 1 монету!"},
    ThrowCase{"spreadTwoAlwaysWins",     3,   2, digit::k555,      0,   555,  17, -14, 26, "Ты выйграл 15 монет!"},
    ThrowCase{"digitEightIs222",         5,  20, 8,                0,   222,   6, -1,  24, "Ты выйграл 2 монеты!"},
    ThrowCase{"crossing111To222",        5, 200, digit::k111,    111,   222,   6, -1, 204, "Ты выйграл 2 монеты!"},
    ThrowCase{"crossing777To888",        5, 200, digit::k777,    111,   888,  44, -39, 239, "Ты выйграл 40 монет!"},
    ThrowCase{"crossing888To999",        5, 200, digit::k888,    111,   999,   4,  1, 199, tolmi::kNothingWonMessage},
    ThrowCase{"betweenTriples",         10,  50, digit::k444,     30,   474,   9,  1,  49, tolmi::kNothingWonMessage},
    ThrowCase{"winAboveFifty",          50,  50, digit::k888,      0,   888,  89, -39,  89, "Ты выйграл 40 монет!"},
    // Opened with no coins: the widths are negative and the offset lies below 0.
    ThrowCase{"noCoinsRollsBelow",       0,   0, digit::k555,     -1,   554,  -1,  1,  -1, tolmi::kNothingWonMessage},
    ThrowCase{"noCoinsCrossingDown",    -3, -110, digit::k222,  -111,   111,  -3,  0, -106, "Ты выйграл 1 монету!"}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Fields that log every read and write, with the source's steps taken so far, and read the
// texts given; a text of "fail" fails its read as the window's conversion would.
struct LoggedFields {
    std::string netLossText, coinsText;
    const ScriptedSource& source;
    std::vector<std::string> log;

    std::int32_t read(const char* what, const std::string& text)
    {
        note(std::string(what) + " " + text);
        if (text == "fail")
            throw std::invalid_argument(text);
        return std::stoi(text);
    }
    void note(const std::string& entry) { log.push_back(entry + " @" + std::to_string(source.steps())); }

    std::int32_t readNetLoss() { return read("readNetLoss", netLossText); }
    std::int32_t readCoins() { return read("readCoins", coinsText); }
    void writeRoll(std::int32_t roll) { note("writeRoll " + std::to_string(roll)); }
    void writeMessage(std::string_view message) { note("writeMessage " + std::string(message)); }
    void writeCoins(std::int32_t coins) { note("writeCoins " + std::to_string(coins)); }
    void writeNetLoss(std::int32_t netLoss) { note("writeNetLoss " + std::to_string(netLoss)); }
    void disableThrow() { note("disableThrow"); }
};
static_assert(tolmi::ThrowFields<LoggedFields>);

struct FieldsCase {
    const char* name;
    std::string netLossText, coinsText;
    std::int32_t digit, offset;
    std::vector<std::string> log;
    std::int32_t netLossAfter; // in the game state, whether the throw ended or failed
};

class ThrowThroughFields : public testing::TestWithParam<FieldsCase> {};

// The reads come before any draw, the writes after both, in one order; a read that fails ends
// the throw with no draw and no write, and with only the steps before it done.
TEST_P(ThrowThroughFields, ReadsAndWritesInTheirOrder)
{
    const FieldsCase& c = GetParam();
    GameState game = gameWith(7, 15, 99);
    ScriptedSource source;
    source.thenThrow(c.digit, c.offset, 14);
    LoggedFields fields{c.netLossText, c.coinsText, source, {}};
    GameState expected = game;
    expected.NetLoss = c.netLossAfter;

    try {
        tolmi::throwOnce(game, source, fields);
    } catch (const std::invalid_argument&) {
        EXPECT_EQ(game, expected);
    }
    EXPECT_EQ(fields.log, c.log);
    EXPECT_EQ(game.NetLoss, c.netLossAfter);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ThrowThroughFields, testing::Values(
    FieldsCase{"loss", "4", "10", digit::k444, 3, {"readNetLoss 4 @0", "readCoins 10 @0", "writeRoll 447 @2",
        "writeMessage Ты ничего не выйграл! @2", "writeCoins 9 @2", "writeNetLoss 5 @2"}, 5},
    FieldsCase{"win", "-2", "3", digit::k555, 0, {"readNetLoss -2 @0", "readCoins 3 @0", "writeRoll 555 @2",
        "writeMessage Ты выйграл 15 монет! @2", "writeCoins 17 @2", "writeNetLoss -16 @2"}, -16},
    FieldsCase{"lastCoinLost", "0", "1", digit::k111, 1, {"readNetLoss 0 @0", "readCoins 1 @0", "writeRoll 112 @2",
        "writeMessage Ты ничего не выйграл! @2", "writeCoins 0 @2", "writeNetLoss 1 @2",
        "writeMessage У вас нет монет! @2", "disableThrow @2"}, 1},
    FieldsCase{"netLossFails", "fail", "1", digit::k111, 1, {"readNetLoss fail @0"}, 99},
    FieldsCase{"coinsFail", "4", "fail", digit::k111, 1, {"readNetLoss 4 @0", "readCoins fail @0"}, 5}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Every row of the pay table, won by a whole throw on its own triple: 10 coins, Spread 20 (so a
// width of 19), no net loss. The coins, net loss, Spread and message after it are written out
// here, not taken from the table, so a wrong win, bonus or message in any row fails its own case.
// clang-format off
INSTANTIATE_TEST_SUITE_P(EachPayRow, OneThrow, testing::Values(
    //         name     coins spread digit        offset roll coins  net spread message
    ThrowCase{"wins111",   10,  20, digit::k111,      0,  111,  10,   0,  24, "Ты выйграл 1 монету!"},
    ThrowCase{"wins222",   10,  20, digit::k222,      0,  222,  11,  -1,  24, "Ты выйграл 2 монеты!"},
    ThrowCase{"wins333",   10,  20, digit::k333,      0,  333,  14,  -4,  34, "Ты выйграл 5 монет!"},
    ThrowCase{"wins444",   10,  20, digit::k444,      0,  444,  19,  -9,  39, "Ты выйграл 10 монет!"},
    ThrowCase{"wins555",   10,  20, digit::k555,      0,  555,  24, -14,  44, "Ты выйграл 15 монет!"},
    ThrowCase{"wins666",   10,  20, digit::k666,      0,  666,  29, -19,  49, "Ты выйграл 20 монет!"},
    ThrowCase{"wins777",   10,  20, digit::k777,      0,  777,  39, -29,  54, "Ты выйграл 30 монет!"},
    ThrowCase{"wins888",   10,  20, digit::k888,      0,  888,  49, -39,  59, "Ты выйграл 40 монет!"}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(PayTable, ARollFindsItsOwnRowOrNone)
{
    for (const tolmi::PayRow& row : tolmi::kPayTable)
        EXPECT_EQ(tolmi::payRowFor(row.triple), &row);
    EXPECT_EQ(tolmi::payRowFor(0), nullptr);
    EXPECT_EQ(tolmi::payRowFor(999), nullptr);
    EXPECT_EQ(tolmi::payRowFor(-111), nullptr);
}

TEST(PayOut, SpreadLandingOnZeroBecomesOne)
{
    // A whole throw cannot reach this (a width of -5 cannot roll a triple), so the step is held
    // on its own: a 111 win (bonus 5) from a narrowed Spread of -5.
    GameState game = gameWith(1, -5);
    game.Roll = 111;
    EXPECT_EQ(tolmi::payOut(game), "Ты выйграл 1 монету!");
    EXPECT_EQ(game.Spread, 1);
}

TEST(Throw, WithoutCoinsTheRollLiesBelowItsTripleAndCoinsKeepFalling)
{
    GameState game = gameWith(0, 0);
    tolmi::MersenneSource source(99);
    for (int i = 1; i <= 200; ++i) {
        tolmi::throwOnce(game, source);
        ASSERT_LT(game.Roll, game.Triple);
    }
    EXPECT_LT(game.Coins, -150);
}

TEST(Throw, CountersWrapAroundInTwoComplement)
{
    GameState game = gameWith(-2147483647 - 1, 15, 2147483647);
    ScriptedSource source;
    source.thenThrow(digit::k333, 3, 14);
    tolmi::throwOnce(game, source);
    EXPECT_EQ(game.Coins, 2147483647);
    EXPECT_EQ(game.NetLoss, -2147483647 - 1);
}

TEST(Throw, ALosingRunFromSpreadSLastsAtMostSMinusTwoThrows)
{
    // From the opening's Spread of 15 the first 13 throws can all lose, never the 14th; after a
    // win the same holds from the Spread that the win left.
    int longestOpeningRun = 0;
    for (std::uint32_t seed = 0; seed < 2000; ++seed) {
        tolmi::MersenneSource source(seed);
        GameState game = gameWith(20, 15);
        std::int32_t spreadAtRunStart = game.Spread;
        int run = 0;
        bool openingRun = true;
        for (int i = 0; i < 300 && game.Coins > 0; ++i) {
            const std::int32_t spreadBefore = game.Spread;
            const std::int32_t netLossBefore = game.NetLoss;
            tolmi::throwOnce(game, source);
            ASSERT_GE(game.Spread, 2) << "seed " << seed;
            ASSERT_GE(game.Coins, 0) << "seed " << seed;
            if (game.NetLoss > netLossBefore) { // lost
                if (run == 0)
                    spreadAtRunStart = spreadBefore;
                ++run;
                ASSERT_LE(run, spreadAtRunStart - 2) << "seed " << seed;
                if (openingRun)
                    longestOpeningRun = std::max(longestOpeningRun, run);
            } else {
                run = 0;
                openingRun = false;
            }
        }
    }
    // Over 2000 seeds some opening comes close to the bound: the bound is not vacuous.
    EXPECT_GE(longestOpeningRun, 10);
}

TEST(Throw, TripleTwoTwoTwoComesUpTwiceAsOften)
{
    tolmi::MersenneSource source(4242);
    constexpr int kThrows = 450'000;
    std::array<int, 9> byTriple{};
    for (int i = 0; i < kThrows; ++i) {
        GameState game = gameWith(10, 30);
        tolmi::rollDice(game, source);
        ++byTriple[static_cast<std::size_t>(game.Triple / 111)];
    }
    // Expected shares: 2/9 for 222, 1/9 for each other triple. Chi-square, 7 degrees of freedom,
    // bound 24.3 (p = 0.001): a fixed seed makes it deterministic.
    double chiSquare = 0;
    for (int triple = 1; triple <= 8; ++triple) {
        const double expected = kThrows * (triple == 2 ? 2.0 : 1.0) / 9.0;
        const double count = byTriple[static_cast<std::size_t>(triple)];
        chiSquare += (count - expected) * (count - expected) / expected;
    }
    EXPECT_LT(chiSquare, 24.3);
}

} // namespace
