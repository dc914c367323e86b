#include "session.h"
#include "throw_outcomes.h"

#include "core/pay_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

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

TEST(Session, PayRowsComeUpAsTheRulesCountThemAndAddUpToTheReturn)
{
    const Session s = analyseSession(100, quick());
    // The first throw draws its offset over width 24: each digit wins only by offset 0, its own
    // triple, and 222 stands for two digits of the nine.
    for (std::size_t r = 0; r < tolmi::kPayTable.size(); ++r)
        EXPECT_NEAR(s.rowChanceOverFirst(r, 1), (r == 1 ? 2.0 : 1.0) / (9 * 24), 1e-15) << r;
    // The rows' parts make up the return over any first throws, and their wins the coins won.
    for (const std::size_t n : {std::size_t{1}, std::size_t{10}, std::size_t{100}, s.steps.size()}) {
        double parts = 0, coins = 0;
        for (std::size_t r = 0; r < tolmi::kPayTable.size(); ++r) {
            parts += s.rowReturnOverFirst(r, n);
            coins += s.rowWinsOverFirst(r, n) * tolmi::kPayTable[r].coinsWon;
        }
        EXPECT_NEAR(parts, s.returnOverFirst(n), 1e-12) << n;
        double won = 0;
        for (std::size_t k = 0; k < n; ++k)
            won += s.steps[k].coinsWon;
        EXPECT_NEAR(coins, won, 1e-9) << n;
    }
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
    EXPECT_LT(s.leftOut, 1e-13); // only the negligible far edges, states under 1e-17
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

// The summary of the first throws (chances, coins won, the mean and the quantiles of the coins)
// against figures worked out by hand from the rules. Under width 111 a throw wins only at offset
// 0, by its own triple: 111, 333 .. 888 one digit in nine each, 222 two in nine, so a win pays
// 125/9 coins on average and moves Spread by the row's bonus less the throw's decrement.
TEST(Session, FirstThrowsMatchFiguresWorkedByHand)
{
    const double winPays = 125.0 / 9;
    {
        SCOPED_TRACE("3 roubles: 1 coin at Spread 15, so the first throw draws over width 14");
        const Session s = analyseSession(3, quick());
        ASSERT_GE(s.steps.size(), 2u);
        const ThrowStep& first = s.steps[0];
        EXPECT_DOUBLE_EQ(first.playing, 1.0);
        EXPECT_NEAR(first.endsHere, 13.0 / 14, 1e-15);
        EXPECT_NEAR(first.coinsWon, winPays / 14, 1e-15);
        EXPECT_DOUBLE_EQ(first.coinsSpent, 1.0);
        EXPECT_NEAR(first.meanCoins, winPays / 14, 1e-15); // 0 coins lost, the win's coins won
        EXPECT_EQ(first.coinsLow, 0);
        EXPECT_EQ(first.coinsMedian, 0);
        EXPECT_EQ(first.coinsHigh, 0); // 13 games in 14 have ended, more than 90%
        // The winners throw again: Spread 15 - 1 + bonus, so widths 18 (111 and 222), 28, 33,
        // 38, 43, 48 and 53 (333 to 888). Only the 111 winner, back at 1 coin, can end here.
        const ThrowStep& second = s.steps[1];
        const double winNext = (3.0 / 18 + 1.0 / 28 + 1.0 / 33 + 1.0 / 38 + 1.0 / 43 + 1.0 / 48 + 1.0 / 53) / 9;
        EXPECT_NEAR(second.playing, 1.0 / 14, 1e-15);
        EXPECT_NEAR(second.endsHere, (1.0 / 14) * (1.0 / 9) * (17.0 / 18), 1e-15);
        EXPECT_NEAR(second.coinsWon, (1.0 / 14) * winNext * winPays, 1e-15);
        EXPECT_NEAR(second.coinsSpent, 1.0 / 14, 1e-15);
        EXPECT_NEAR(second.meanCoins, winPays / 14 - 1.0 / 14 + (1.0 / 14) * winNext * winPays, 1e-14);
    }
    {
        SCOPED_TRACE("100 roubles: 20 coins at Spread 25, so the first throw draws over width 24");
        const Session s = analyseSession(100, quick());
        const ThrowStep& first = s.steps.at(0);
        EXPECT_EQ(first.endsHere, 0.0);
        EXPECT_NEAR(first.coinsWon, winPays / 24, 1e-15);
        EXPECT_NEAR(first.meanCoins, 19 + winPays / 24, 1e-13);
        EXPECT_EQ(first.coinsLow, 19); // 23 games in 24 hold 19 coins
        EXPECT_EQ(first.coinsMedian, 19);
        EXPECT_EQ(first.coinsHigh, 19);
    }
}

// The same throws carried over a dense grid of the whole box, in the plainest loop order (each
// Spread, each of its outcomes, each Coins), with the same caps, and with the negligible chance
// dropped from the ends of each row as the session drops it. The cells that the session's
// banded grid leaves out hold +0 here, and adding +0 changes no sum; every other cell gets its
// additions in the same order, so the chances and the coins won and spent must agree to the last
// bit. (The summary of the coins held is checked against hand-worked figures above.)
std::vector<ThrowStep> denseSteps(const Session& s, std::size_t throws)
{
    const std::size_t rows = static_cast<std::size_t>(s.spreadHigh - s.spreadLow + 1);
    const std::size_t columns = static_cast<std::size_t>(s.coinsHigh - s.coinsLow + 1);
    const OutcomeTable table(s.spreadLow, s.spreadHigh);
    std::vector<double> now(rows * columns, 0.0), next(rows * columns);
    now[static_cast<std::size_t>(s.startSpread - s.spreadLow) * columns +
        static_cast<std::size_t>(s.startCoins - s.coinsLow)] = 1.0;
    const std::int64_t zeroColumn = -std::int64_t{s.coinsLow};
    const bool zeroInside = zeroColumn >= 0 && zeroColumn < static_cast<std::int64_t>(columns);
    std::vector<ThrowStep> steps;
    for (std::size_t n = 0; n < throws; ++n) {
        ThrowStep step;
        std::fill(next.begin(), next.end(), 0.0);
        for (std::size_t r = 0; r < rows; ++r) {
            const double* row = &now[r * columns];
            const double rowChance = std::accumulate(row, row + columns, 0.0);
            if (rowChance == 0)
                continue; // it would only add +0
            step.playing += rowChance;
            for (const ThrowOutcome& o : table.at(s.spreadLow + static_cast<std::int32_t>(r))) {
                step.coinsWon += rowChance * o.chance() * o.coinsWon;
                step.coinsSpent += rowChance * o.chance() * o.coinsSpent;
                const std::int64_t target = std::int64_t{o.spreadAfter} - s.spreadLow;
                if (target < 0 || target >= static_cast<std::int64_t>(rows))
                    continue;
                for (std::size_t c = 0; c < columns; ++c) {
                    const std::int64_t to = static_cast<std::int64_t>(c) + o.coinsChange;
                    if (to >= 0 && to < static_cast<std::int64_t>(columns))
                        next[static_cast<std::size_t>(target) * columns + static_cast<std::size_t>(to)] +=
                            o.chance() * row[c];
                }
            }
        }
        std::swap(now, next);
        if (zeroInside) {
            for (std::size_t r = 0; r < rows; ++r) {
                step.endsHere += now[r * columns + static_cast<std::size_t>(zeroColumn)];
                now[r * columns + static_cast<std::size_t>(zeroColumn)] = 0;
            }
        }
        for (std::size_t r = 0; r < rows; ++r) {
            double* row = &now[r * columns];
            std::size_t first = 0, end = columns;
            for (; first < end && row[first] < negligibleChance(s.canEnd); ++first)
                row[first] = 0;
            for (; end > first && row[end - 1] < negligibleChance(s.canEnd); --end)
                row[end - 1] = 0;
        }

        steps.push_back(step);
    }
    return steps;
}

TEST(Session, BandedGridAgreesWithADenseGridToTheLastBit)
{
    struct Case {
        const char* what;
        std::int32_t stake;
        SessionLimits limits;
        bool cut = false; // whether some chance goes past the caps
    };
    SessionLimits far = quick();
    far.throwLimit = 120;
    SessionLimits cut = far; // caps that throws cross, so that outcomes are cut at both
    cut.spreadCap = 60;
    cut.coinsCap = 25;
    SessionLimits endless;
    endless.endlessThrows = 160; // the first wins come at throw 111
    const Case cases[] = {
        {"100 roubles", 100, far},
        {"250 roubles", 250, far},
        {"100 roubles, caps that cut", 100, cut, true},
        {"2 roubles, a game that never ends", 2, endless},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Session s = analyseSession(c.stake, c.limits);
        const std::size_t throws = s.canEnd ? c.limits.throwLimit : c.limits.endlessThrows;
        ASSERT_EQ(s.steps.size(), throws);
        if (c.cut) {
            EXPECT_GT(s.pastSpreadCap, 0.0);
            EXPECT_GT(s.pastCoinsCap, 0.0);
        }
        const std::vector<ThrowStep> dense = denseSteps(s, throws);
        for (std::size_t n = 0; n < throws; ++n) {
            SCOPED_TRACE(n + 1);
            EXPECT_EQ(s.steps[n].playing, dense[n].playing);
            EXPECT_EQ(s.steps[n].endsHere, dense[n].endsHere);
            EXPECT_EQ(s.steps[n].coinsWon, dense[n].coinsWon);
            EXPECT_EQ(s.steps[n].coinsSpent, dense[n].coinsSpent);
            if (::testing::Test::HasFailure())
                return; // the first throw that differs says it all
        }
    }
}

} // namespace
