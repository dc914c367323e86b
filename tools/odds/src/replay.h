#pragma once

#include "options.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

// One game replayed from the moment it started: the game's own seed, stake reading, opening
// and throw, so it shows what the window showed, throw by throw.
namespace tolmi::odds {

inline constexpr std::size_t kMostReplayedThrows = 100'000; // when no --throws is given

struct ReplaySummary {
    std::size_t throws = 0;
    bool outOfCoins = false; // the last throw left 0 coins and disabled the throw button
};

// Writes the replay as text or JSON lines, and stops early once `out` fails.
ReplaySummary writeReplay(std::ostream& out, const ReplayRequest& request);

} // namespace tolmi::odds
