#pragma once

#include "options.h"

#include "core/game_state.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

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

// The game as the stake prompt's answer opens it: Coins and Spread, or nothing when the text is
// no integer and the opening fails.
std::optional<GameState> openedGame(std::string_view stakeText);

// Writes every start moment whose game shows the rolls, one a line (text or JSON), then the
// replay of the game when exactly one fits. Returns the exit status: 0 when one or more fit,
// 1 when none does (said on `err`).
int writeFindStart(std::ostream& out, std::ostream& err, const FindStartRequest& request);

} // namespace tolmi::odds
