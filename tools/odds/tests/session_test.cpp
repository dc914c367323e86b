#include "session.h"
#include "throw_outcomes.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace tolmi::odds;

namespace {

SessionLimits quick()
{
    SessionLimits limits;
    limits.spreadCap = 300;
    return limits;
}

double accountedFor(const Session& s)
{
    double ended = 0;
    for (const ThrowStep& step : s.steps)
        ended += step.endsHere;
    return ended + s.stillPlaying + s.leftOut;
}

TEST(Session, OneCoinAtSpread15EndsOnTheFirstThrowUnlessItWins)
{
    const Session s = analyseSession(3, quick()); // 3 roubles round to 1 coin
    ASSERT_EQ(s.startCoins, 1);
    ASSERT_EQ(s.startSpread, 15);
    ASSERT_TRUE(s.canEnd);
    EXPECT_DOUBLE_EQ(s.steps[0].playing, 1.0);
    EXPECT_NEAR(s.steps[0].endsHere, 13.0 / 14, 1e-15); // width 14: one offset in 14 wins
    EXPECT_EQ(s.medianThrows, 1u);
    EXPECT_NEAR(accountedFor(s), 1.0, 1e-12);
}

// Doubling one coin means reaching 2: from Coins 1 a throw either loses (the game ends), wins
// 2 coins or more (doubled), or wins the 111 row, which keeps Coins at 1 and lifts Spread by 4.
double doublingFromOneCoin(std::int32_t spread, int depth)
{
    if (depth == 0)
        return 0;
    double chance = 0;
    for (const ThrowOutcome& o : outcomesAtSpread(spread)) {
        if (o.coinsWon >= 2)
            chance += o.chance();
        else if (o.coinsWon == 1)
            chance += o.chance() * doublingFromOneCoin(o.spreadAfter, depth - 1);
    }
    return chance;
}

TEST(Session, DoublingOneCoinMatchesTheFirstStepRecursion)
{
    const Session s = analyseSession(3, quick());
    EXPECT_NEAR(s.doublingChance, doublingFromOneCoin(15, 30), 1e-12);
}

TEST(Session, WholeGameReturnIsWhatTheCoinsSay)
{
    // A game ends with 0 coins, so over it the coins won are the throws made less the coins
    // the game started with.
    const Session s = analyseSession(100, quick());
    ASSERT_EQ(s.startCoins, 20);
    ASSERT_EQ(s.startSpread, 25);
    EXPECT_NEAR(s.returnOverGame(), 1 - 20 / s.expectedThrows, 1e-9);
    EXPECT_NEAR(accountedFor(s), 1.0, 1e-12);
    EXPECT_LT(s.leftOut + s.stillPlaying, 1e-9);
    EXPECT_LE(s.medianThrows, s.throws90);
    EXPECT_GT(s.doublingChance, 0.0);
    EXPECT_LT(s.doublingChance, 1.0);
    // Means and quantiles of the coins start at the stake and end at 0.
    EXPECT_NEAR(s.steps.front().meanCoins, 20 - 1 + s.steps.front().coinsWon, 1e-12);
    EXPECT_EQ(s.steps.back().coinsHigh, 0);
}

TEST(Session, TwoRoublesOpenAGameThatNeverEnds)
{
    SessionLimits limits;
    limits.endlessThrows = 200;
    const Session s = analyseSession(2, limits);
    ASSERT_EQ(s.startCoins, 0);
    ASSERT_EQ(s.startSpread, 0);
    EXPECT_FALSE(s.canEnd);
    ASSERT_EQ(s.steps.size(), 200u);
    EXPECT_EQ(s.endedWithin, 0.0);
    EXPECT_LT(s.leftOut, 1e-20); // only the negligible far edges
    EXPECT_DOUBLE_EQ(s.stillPlaying, 1.0);
    // Widths -1 to -110 cannot win, so after 110 throws every game holds exactly -110 coins.
    EXPECT_EQ(s.returnOverFirst(110), 0.0);
    EXPECT_EQ(s.steps[109].coinsLow, -110);
    EXPECT_EQ(s.steps[109].coinsHigh, -110);
    // At width -111 only offset -111 wins: 222 (two digits) pays 1, 333 .. 888 pay 2, 5, ... 30.
    EXPECT_NEAR(s.steps[110].coinsWon, 84.0 / 999, 1e-15);
    EXPECT_EQ(s.steps[110].playing, 1.0);
}

TEST(Session, TheMostNegativeStakeStillWorksOut)
{
    SessionLimits limits;
    limits.endlessThrows = 50;
    const Session s = analyseSession(-2147483647 - 1, limits);
    EXPECT_EQ(s.startCoins, -429496730);
    EXPECT_FALSE(s.canEnd);
    EXPECT_DOUBLE_EQ(s.steps.back().meanCoins, -429496730.0 - 50);
}

TEST(Session, CapsThatCutTooMuchAreWidenedUntilTheyDoNot)
{
    SessionLimits limits;
    limits.spreadCap = 400;
    limits.coinsCap = 6; // a 3-coin game often climbs past 6
    const Session s = analyseSession(13, limits);
    EXPECT_GT(s.coinsHigh, 6);
    EXPECT_EQ(s.spreadHigh, 400); // only the cap that cut was widened
    EXPECT_LT(s.leftOut, 1e-10);
    EXPECT_NEAR(s.expectedThrows, analyseSession(13).expectedThrows, 1e-9);
}

} // namespace
