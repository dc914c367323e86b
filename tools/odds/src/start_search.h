#pragma once

#include "core/game_state.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The moments of the UTC day at which a game shows the rolls a player saw. The game seeds
// std::mt19937 with the millisecond of the day, and a throw takes exactly two words, so the
// first rolls depend on the generator's first outputs only: those are worked out for many seeds
// side by side, without the generator's whole state, and the game's own throw plays the first
// four throws on them; a moment that passes and has more rolls to show plays them on the game's
// own generator.
namespace tolmi::odds {

// Milliseconds of the day from `first` on, `count` of them (at most the whole day: the search
// runs on past 23:59:59.999 to 00:00:00.000).
struct SearchSpan {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// The span of `minutes` either side of `millisecond`, across midnight where it reaches it, or
// the whole day when that is shorter.
SearchSpan spanAround(std::uint32_t millisecond, std::uint32_t minutes);

// The first `outputs.size()` words that std::mt19937 seeded with `seed` gives, worked out from
// the part of its state that they need. Up to kMostPartialOutputs words.
inline constexpr std::size_t kMostPartialOutputs = 227; // 624 - 397: the untwisted words only
void firstOutputs(std::uint32_t seed, std::span<std::uint32_t> outputs);

// Whether the game opened as `opening` and seeded with `seed` shows `rolls` in its first
// throws, played on the game's own generator and throw. A game whose coins run out before the
// last roll shows no more rolls.
bool showsRolls(const GameState& opening, std::uint32_t seed, std::span<const std::int32_t> rolls);

// Every seed of `span` whose game shows `rolls` (at least one), in the order of the day from
// 00:00:00.000. `threads` 0: one per core the process may run on.
std::vector<std::uint32_t> findStarts(const GameState& opening, std::span<const std::int32_t> rolls, SearchSpan span,
                                      unsigned threads = 0);

// The cores this process may run on (its affinity), at least 1.
unsigned usableCores();

} // namespace tolmi::odds
