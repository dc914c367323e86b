#pragma once

#include "core/pay_table.h"

#include <array>
#include <cstdint>
#include <vector>

// The long run of a game that never runs out of coins: the Spread alone is a Markov chain, and
// its stationary distribution gives the hit frequency and the return to player per throw.
namespace tolmi::odds {

struct LongRun {
    std::int32_t lowestSpread = 0;      // the lowest Spread a game opened with coins ever has
    std::int32_t spreadCap = 0;         // the highest Spread worked out
    std::vector<double> chanceOfSpread; // index Spread - lowestSpread; sums to 1
    double massAboveCap = 0;            // at most this much of the distribution lies above the cap
    double hitFrequency = 0;            // wins per throw
    double returnToPlayer = 0;          // coins won per coin spent
    double meanSpread = 0;
    std::array<double, kPayTable.size()> rowChance{}; // wins by each pay row per throw

    double chanceAt(std::int32_t spread) const;
};

// Spread moves down by exactly one on a loss and up on a win, so the flow down across the cut
// between s and s + 1 (only the loss at s + 1) balances the flow up from all states at or below
// s. That fixes each state's weight from the ones below it, without iterating or solving.
// `spreadCap` must be high enough that a throw above it drifts down (over 200 or so).
LongRun longRunOfSpread(std::int32_t spreadCap);

} // namespace tolmi::odds
