#include "long_run.h"
#include "throw_outcomes.h"

#include "core/pay_table.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace tolmi::odds;

namespace {

// The long run found a second way: the distribution of Spread pushed through the chain throw
// after throw from Spread 50. Every loop of the chain takes a multiple of 5 throws (a win
// lifts Spread by 4, 14, 19, ... 39 and each loss lowers it by 1), so the pushed distribution
// cycles with period 5; the long run is its average over the last 5 throws.
struct Iterated {
    double hitFrequency = 0;
    double returnToPlayer = 0;
    std::vector<double> chance; // from Spread 2
};

Iterated iterateChain(std::int32_t cap, int throws)
{
    const std::int32_t low = 2;
    const OutcomeTable table(low, cap);
    std::vector<double> now(static_cast<std::size_t>(cap - low + 1), 0.0), next(now.size()), average(now.size());
    now[50 - low] = 1;
    for (int t = 0; t < throws; ++t) {
        if (t >= throws - 5) {
            for (std::size_t i = 0; i < now.size(); ++i)
                average[i] += now[i] / 5;
        }
        std::fill(next.begin(), next.end(), 0.0);
        for (std::int32_t s = low; s <= cap; ++s) {
            for (const ThrowOutcome& o : table.at(s)) {
                if (o.spreadAfter <= cap)
                    next[static_cast<std::size_t>(o.spreadAfter - low)] +=
                        now[static_cast<std::size_t>(s - low)] * o.chance();
            }
        }
        std::swap(now, next);
    }
    now = average;
    Iterated result;
    result.chance = now;
    for (std::int32_t s = low; s <= cap; ++s) {
        for (const ThrowOutcome& o : table.at(s)) {
            const double c = now[static_cast<std::size_t>(s - low)] * o.chance();
            result.hitFrequency += o.coinsWon > 0 ? c : 0;
            result.returnToPlayer += c * o.coinsWon;
        }
    }
    return result;
}

TEST(LongRun, AgreesWithTheChainIteratedUntilItStandsStill)
{
    const LongRun run = longRunOfSpread(400);
    const Iterated iterated = iterateChain(400, 4000);
    EXPECT_NEAR(run.hitFrequency, iterated.hitFrequency, 1e-10);
    EXPECT_NEAR(run.returnToPlayer, iterated.returnToPlayer, 1e-10);
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_NEAR(run.chanceOfSpread[i], iterated.chance[i], 1e-10) << "at Spread " << i + 2;
}

TEST(LongRun, IsADistributionOverTheSpreadsAGameWithCoinsReaches)
{
    const LongRun run = longRunOfSpread(600);
    EXPECT_EQ(run.lowestSpread, 2); // at Spread 2 the draw over width 1 always wins
    EXPECT_NEAR(std::accumulate(run.chanceOfSpread.begin(), run.chanceOfSpread.end(), 0.0), 1.0, 1e-12);
    for (const double chance : run.chanceOfSpread)
        ASSERT_GE(chance, 0.0);
    // Every throw at Spread 2 wins, so it is reached only by a loss at 3 (width 2, chance 1/2).
    EXPECT_NEAR(run.chanceAt(2), run.chanceAt(3) / 2, 1e-15);
    EXPECT_EQ(run.chanceAt(1), 0.0);
    EXPECT_GT(run.returnToPlayer, run.hitFrequency); // a win pays at least one coin
    EXPECT_LT(run.returnToPlayer, 1.0);
    // The pay rows share out the hits, and what they pay is the return.
    double hits = 0, paid = 0;
    for (std::size_t r = 0; r < tolmi::kPayTable.size(); ++r) {
        hits += run.rowChance[r];
        paid += run.rowChance[r] * tolmi::kPayTable[r].coinsWon;
    }
    EXPECT_NEAR(hits, run.hitFrequency, 1e-15);
    EXPECT_NEAR(paid, run.returnToPlayer, 1e-12); // a throw costs one coin
}

TEST(LongRun, MassAboveTheCapShrinksAsTheCapRisesAndIsTinyAt600)
{
    const double at300 = longRunOfSpread(300).massAboveCap;
    const double at600 = longRunOfSpread(600).massAboveCap;
    EXPECT_GT(at300, 0.0);
    EXPECT_LT(at600, at300);
    EXPECT_LT(at600, 1e-15);
}

TEST(LongRun, RefusesACapTooLowToBoundWhatLiesAboveIt)
{
    EXPECT_THROW(longRunOfSpread(150), std::invalid_argument);
    EXPECT_THROW(longRunOfSpread(2), std::invalid_argument);
}

} // namespace
