/*
 * Tests the simulation against the exact figures, and the interval arithmetic by which the two are
 * judged. smallPlan and exactFor describe the same stake to both sides, compare pairs the figures
 * up, and each Comparison says whether they agree within 4 standard errors. Seeds are fixed, so a
 * run gives the same verdict every time. Besides agreement, the tests check that a wrong figure is
 * noticed and that small samples are not judged too boldly.
 */
#include "cross_check.h"
#include "exact_figures.h"
#include "intervals.h"
#include "monte_carlo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tolmi::odds;

namespace {

SimulationPlan smallPlan(std::int32_t stake, unsigned threads)
{
    SimulationPlan plan;
    plan.stake = stake;
    plan.games = 4000;
    plan.longRunThrows = 200'000;
    plan.throwsPerWidth = 4000;
    // Four widths, which give the 4 width rows in the expected size below. The last one is
    // negative and covers the draw that falls as the word rises.
    plan.widths = {1, 2, 112, -111};
    plan.returnThrows = {10, 50};
    plan.endlessThrows = 150;
    plan.seed = 11;
    plan.threads = threads;
    return plan;
}

// The throw counts {10, 50} and the horizon of 150 repeat those of smallPlan. Change them
// together, or compare would set figures for different lengths of play against each other.
ExactFigures exactFor(std::int32_t stake)
{
    SessionLimits limits;
    limits.spreadCap = 300;
    limits.endlessThrows = 150;
    return analyseStake(stake, {10, 50}, limits);
}

bool allAgree(const std::vector<Comparison>& rows)
{
    return std::all_of(rows.begin(), rows.end(), [](const Comparison& c) { return c.agrees(); });
}

TEST(CrossCheck, SimulatedGameAgreesWithTheExactFigures)
{
    const ExactFigures exact = exactFor(13); // 3 coins: short games
    const SimulationResult simulated = simulate(smallPlan(13, 4));
    // The last argument is the tolerance in standard errors. The size expected next is 4 + 3 + 4 +
    // 2 + 8 * 4 = 45 rows, so a new pay row or return length has to be counted there too.
    const auto rows = compare(exact, simulated, 4);
    // Widths, long run, game, returns, and each pay row in the long run, over the two throw
    // counts and over the whole game.
    EXPECT_EQ(rows.size(), 4u + 3u + 4u + 2u + 8u * (1u + 2u + 1u));
    for (const Comparison& c : rows)
        EXPECT_TRUE(c.agrees()) << c.figure << ": exact " << c.exact << ", simulated " << c.simulated;
    EXPECT_EQ(simulated.gamesEnded, 4000u);
}

TEST(CrossCheck, AWrongExactFigureIsCaught)
{
    ExactFigures exact = exactFor(13);
    exact.longRun.returnToPlayer += 0.02;
    // Drops width 1 from 9 winning pairs of 9 to 8 of 9, about 0.889. In 4000 throws that all win,
    // the lower bound is about 0.997, so the altered figure falls well outside.
    exact.winAtWidth.front().second.winningPairs -= 1; // width 1 no longer always wins
    exact.longRun.rowChance.back() += 0.002;           // 888 a third more often than it comes up
    const auto rows = compare(exact, simulate(smallPlan(13, 2)), 4);
    EXPECT_FALSE(allAgree(rows));
    // Exactly 3, one for each altered figure: more would mean that a change had spilled into rows
    // it does not belong to.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Comparison& c) { return !c.agrees(); }), 3);
}

TEST(CrossCheck, AGameWithoutCoinsIsPlayedToTheHorizonAndNeverEnds)
{
    // A stake of 2 opens without coins, so no throw can bring the game to its end and all 4000
    // games stop at the horizon.
    const ExactFigures exact = exactFor(2);
    const SimulationResult simulated = simulate(smallPlan(2, 3));
    EXPECT_EQ(simulated.gamesEnded, 0u);
    EXPECT_EQ(simulated.gamesNotEnded, 4000u);
    const auto rows = compare(exact, simulated, 4);
    for (const Comparison& c : rows)
        EXPECT_TRUE(c.agrees()) << c.figure << ": exact " << c.exact << ", simulated " << c.simulated;
}

TEST(MonteCarlo, ASeedGivesTheSameCountsOnAnyNumberOfThreads)
{
    const SimulationResult one = simulate(smallPlan(100, 1));
    const SimulationResult many = simulate(smallPlan(100, 5));
    EXPECT_EQ(one.throwsPlayed, many.throwsPlayed);
    EXPECT_EQ(one.throwsUntilEnd, many.throwsUntilEnd);
    // Compared exactly, with no tolerance: sharing the games among threads must not change even
    // the rounding of a sum.
    EXPECT_EQ(one.doubled.sum, many.doubled.sum);
    EXPECT_EQ(one.longRunReturn.sum, many.longRunReturn.sum);
    // Another seed must change the count, or the equalities above would also hold for a simulation
    // that ignored its seed.
    EXPECT_NE(one.throwsPlayed, simulate([] {
        SimulationPlan other = smallPlan(100, 1);
        other.seed = 12;
        return other;
    }())
                                    .throwsPlayed);
}

TEST(MonteCarlo, QuantileIntervalComesFromTheOrderStatistics)
{
    // 100 games of lengths 1 .. 100: the median is 50. Of 100 games with chance 1/2 each,
    // 29 or fewer (71 or more) fall below the median with chance 1.6e-5, within the 3.2e-5 that
    // 4 standard errors leave out; 30 or fewer with 3.9e-5, beyond it.
    ExactFigures exact;
    exact.session.canEnd = true;
    exact.session.medianThrows = 50;
    exact.session.throws90 = 90;
    exact.session.expectedThrows = 50.5;
    SimulationResult simulated;
    for (std::uint64_t length = 1; length <= 100; ++length) {
        // One game of each length, so the game of rank r has length r. The ranks 30 and 71 that
        // bound the median can then be read directly as lengths.
        simulated.throwsUntilEnd[length] = 1;
        simulated.throws.add(static_cast<double>(length));
        simulated.doubled.add(0);
    }
    const auto rows = compare(exact, simulated, 4);
    const auto median =
        std::find_if(rows.begin(), rows.end(), [](const Comparison& c) { return c.figure.starts_with("median"); });
    // Must be an ASSERT: going on without the row would dereference end().
    ASSERT_NE(median, rows.end());
    EXPECT_EQ(median->simulated, 50);
    EXPECT_EQ(median->low, 30);
    EXPECT_EQ(median->high, 71);
}

TEST(CrossCheck, FewGamesMakeNoClaimTheyCannotBackUp)
{
    const ExactFigures exact = exactFor(100);
    for (const std::uint64_t games : {1u, 2u, 10u}) {
        SimulationPlan plan = smallPlan(100, 2);
        plan.games = games;
        plan.throwsPerWidth = games;
        plan.longRunThrows = 20 * games;
        const auto rows = compare(exact, simulate(plan), 4);
        for (const Comparison& c : rows) {
            EXPECT_TRUE(c.agrees()) << games << " games, " << c.figure << ": [" << c.low << ", " << c.high << "]";
            // The rows that are means are picked out by the start or a part of their name, so
            // renaming a figure in compare has to be followed here. Unlike chances, which have
            // exact bounds at any sample size, these must stay unjudged with so few games.
            const bool mean = c.figure.find("expected") != std::string::npos || c.figure.starts_with("long-run") ||
                              c.figure.starts_with("return");
            if (mean) {
                EXPECT_FALSE(c.judged) << games << " games, " << c.figure;
            }
        }
    }
}

TEST(Intervals, BinomialTailsMatchTheSumOfTheirTerms)
{
    for (const double p : {0.03, 0.3, 0.5, 0.9}) {
        double sum = 0;
        for (std::int64_t k = 0; k <= 20; ++k) {
            // The term C(20, k) p^k (1-p)^(20-k), computed through logarithms with lgamma(21) = ln
            // 20!. For p 0.5 and k 0 it is 0.5^20, about 9.5e-7. `sum` runs on across k and so is
            // the chance of at most k hits.
            sum += std::exp(std::lgamma(21.0) - std::lgamma(k + 1.0) - std::lgamma(21.0 - k) + k * std::log(p) +
                            (20 - k) * std::log1p(-p));
            EXPECT_NEAR(binomialAtMost(k, 20, p), sum, 1e-12) << "k " << k << ", p " << p;
        }
    }
    EXPECT_EQ(binomialAtMost(-1, 20, 0.5), 0.0);
    EXPECT_EQ(binomialAtMost(20, 20, 0.5), 1.0);
}

TEST(Intervals, ExactChanceBoundsAtTheEdges)
{
    const double tail = upperTail(4);
    EXPECT_NEAR(tail, 3.167124e-5, 1e-10);
    // No hit in n: the chance p with (1 - p)^n = tail; all hits: p^n = tail.
    for (const std::int64_t n : {1, 2, 10, 1000}) {
        // With tail at 3.17e-5, one miss in one try still allows chances up to 0.99997, while 1000
        // misses bring the upper end down to about 0.0103.
        const ChanceInterval none = exactChanceInterval(0, n, tail);
        EXPECT_EQ(none.low, 0.0);
        EXPECT_NEAR(none.high, 1 - std::pow(tail, 1.0 / static_cast<double>(n)), 1e-12);
        const ChanceInterval all = exactChanceInterval(n, n, tail);
        EXPECT_NEAR(all.low, std::pow(tail, 1.0 / static_cast<double>(n)), 1e-12);
        EXPECT_EQ(all.high, 1.0);
    }
    // Large samples come close to the normal interval.
    const ChanceInterval half = exactChanceInterval(500'000, 1'000'000, tail);
    // The standard error is sqrt(0.25 / 1000000) = 0.0005, so 4 of them give 0.498 to 0.502.
    EXPECT_NEAR(half.low, 0.5 - 4 * 0.0005, 2e-5);
    EXPECT_NEAR(half.high, 0.5 + 4 * 0.0005, 2e-5);
}

TEST(Intervals, QuantileRanksOpenWhereTheSampleIsTooSmall)
{
    const double tail = upperTail(4);
    const RankInterval one = quantileRanks(1, 0.5, tail);
    EXPECT_FALSE(one.low);
    EXPECT_FALSE(one.high);
    // The median needs 0.5^n <= tail on each side: 15 games.
    EXPECT_FALSE(quantileRanks(14, 0.5, tail).low);
    // 0.5^14 is 6.1e-5, above the tail, and 0.5^15 is 3.05e-5, just below it. At 15 games the
    // interval therefore closes, but only at the shortest and the longest game.
    EXPECT_EQ(quantileRanks(15, 0.5, tail).low, 1);
    EXPECT_EQ(quantileRanks(15, 0.5, tail).high, 15);
    // The 90th percentile is bounded above only once 0.9^n <= tail: from 99 games on.
    const RankInterval ninety = quantileRanks(98, 0.9, tail);
    ASSERT_TRUE(ninety.low);
    EXPECT_FALSE(ninety.high);
    // 0.9^98 is 3.28e-5 and 0.9^99 is 2.95e-5, on either side of the tail of 3.17e-5.
    EXPECT_EQ(quantileRanks(99, 0.9, tail).high, 99);
}

} // namespace
