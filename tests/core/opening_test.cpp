/*
 * Runs a table of stakes through the two opening steps, first from stake to coins and then from
 * those coins to a starting Spread, so the second check works on the first one's result. The cases
 * sit on both sides of each tier boundary and at the ends of the 32-bit range. A separate test
 * covers the Spread when there are no coins to start with.
 */
#include "core/opening.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StakeCase {
    const char* name;
    std::int32_t stake;
    std::int32_t coins;
    std::int32_t spread; // starting from 0
};

class StakeOpensGame : public testing::TestWithParam<StakeCase> {};

TEST_P(StakeOpensGame, WithCoinsAndSpread)
{
    const StakeCase& c = GetParam();
    // A coin is a fifth of the stake, rounded to the nearest and capped at 50: 12 gives 2.4 and so
    // 2, 13 gives 2.6 and so 3.
    const std::int32_t coins = tolmi::coinsForStake(c.stake);
    EXPECT_EQ(coins, c.coins) << "stake " << c.stake;
    EXPECT_EQ(tolmi::startingSpread(coins, 0), c.spread) << "stake " << c.stake;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Stakes, StakeOpensGame,
    testing::Values(StakeCase{"defaultStake", 100, 20, 25}, StakeCase{"advertisedMaximum", 250, 50, 50},
                    StakeCase{"capped", 1000, 50, 50}, StakeCase{"smallestAtCap", 248, 50, 50},
                    StakeCase{"justBelowCap", 247, 49, 50}, StakeCase{"roundsDown", 12, 2, 15},
                    StakeCase{"roundsUp", 13, 3, 15}, StakeCase{"lowestTierTop", 77, 15, 15},
                    StakeCase{"secondTierBottom", 78, 16, 25}, StakeCase{"secondTierTop", 127, 25, 25},
                    StakeCase{"thirdTierBottom", 128, 26, 30}, StakeCase{"thirdTierTop", 177, 35, 30},
                    StakeCase{"fourthTierBottom", 178, 36, 40}, StakeCase{"fourthTierTop", 227, 45, 40},
                    StakeCase{"topTierBottom", 228, 46, 50}, StakeCase{"oneCoin", 3, 1, 15},
                    StakeCase{"twoRoublesNoCoin", 2, 0, 0}, StakeCase{"zero", 0, 0, 0},
                    StakeCase{"minusTwoNoCoin", -2, 0, 0}, StakeCase{"minusTwelve", -12, -2, 0},
                    StakeCase{"minusThirteen", -13, -3, 0}, StakeCase{"hexAllOnes", -1, 0, 0},
                    StakeCase{"largestInteger", 2147483647, 50, 50},
                    StakeCase{"smallestInteger", -2147483647 - 1, -429496730, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(StartingSpread, LeavesTheCurrentValueWithoutCoins)
{
    // The current value is 7 because a 0 could not tell a value left alone from one reset to 0.
    EXPECT_EQ(tolmi::startingSpread(0, 7), 7);
    EXPECT_EQ(tolmi::startingSpread(-5, 7), 7);
}

} // namespace
