#include "cross_check.h"
#include "exact_figures.h"
#include "monte_carlo.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tolmi::odds;

namespace {

SimulationPlan smallPlan(std::int32_t stake, unsigned threads)
{
    SimulationPlan plan;
    plan.stake = stake;
    plan.games = 4000;
    plan.longRunThrows = 200'000;
    plan.throwsPerWidth = 4000;
    plan.widths = {1, 2, 112, -111};
    plan.returnThrows = {10, 50};
    plan.endlessThrows = 150;
    plan.seed = 11;
    plan.threads = threads;
    return plan;
}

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
    const auto rows = compare(exact, simulated, 4);
    EXPECT_EQ(rows.size(), 4u + 3u + 4u + 2u);
    for (const Comparison& c : rows)
        EXPECT_TRUE(c.agrees()) << c.figure << ": exact " << c.exact << ", simulated " << c.simulated;
    EXPECT_EQ(simulated.gamesEnded, 4000u);
}

TEST(CrossCheck, AWrongExactFigureIsCaught)
{
    ExactFigures exact = exactFor(13);
    exact.longRun.returnToPlayer += 0.02;
    exact.winAtWidth.front().second.winningPairs -= 1; // width 1 no longer always wins
    const auto rows = compare(exact, simulate(smallPlan(13, 2)), 4);
    EXPECT_FALSE(allAgree(rows));
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Comparison& c) { return !c.agrees(); }), 2);
}

TEST(CrossCheck, AGameWithoutCoinsIsPlayedToTheHorizonAndNeverEnds)
{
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
    EXPECT_EQ(one.doubled.sum, many.doubled.sum);
    EXPECT_EQ(one.longRunReturn.sum, many.longRunReturn.sum);
    EXPECT_NE(one.throwsPlayed,
        simulate([] {
            SimulationPlan other = smallPlan(100, 1);
            other.seed = 12;
            return other;
        }())
            .throwsPlayed);
}

TEST(MonteCarlo, QuantileIntervalComesFromTheOrderStatistics)
{
    // 100 games of lengths 1 .. 100: the median is 50, and 4 standard errors of its rank are
    // 4 * sqrt(100 * 0.25) = 20 ranks either side.
    ExactFigures exact;
    exact.session.canEnd = true;
    exact.session.medianThrows = 50;
    exact.session.throws90 = 90;
    exact.session.expectedThrows = 50.5;
    SimulationResult simulated;
    for (std::uint64_t length = 1; length <= 100; ++length) {
        simulated.throwsUntilEnd[length] = 1;
        simulated.throws.add(static_cast<double>(length));
        simulated.doubled.add(0);
    }
    const auto rows = compare(exact, simulated, 4);
    const auto median
        = std::find_if(rows.begin(), rows.end(), [](const Comparison& c) { return c.figure.starts_with("median"); });
    ASSERT_NE(median, rows.end());
    EXPECT_EQ(median->simulated, 50);
    EXPECT_EQ(median->low, 30);
    EXPECT_EQ(median->high, 70);
}

} // namespace
