#pragma once

#include "core/pay_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One game from a stake to its end, worked out exactly: the distribution of (Coins, Spread)
// is carried forward throw by throw with the chances of the rules.
namespace tolmi::odds {

struct ThrowStep {
    double playing = 0;                             // chance that this throw is made: the game is still on before it
    double endsHere = 0;                            // chance that this throw leaves 0 coins, which ends the game
    double coinsWon = 0;                            // expected coins this throw wins (a throw not made wins nothing)
    double coinsSpent = 0;                          // expected coins this throw costs
    double meanCoins = 0;                           // after the throw, a game that has ended counting its 0 coins
    std::int32_t coinsLow = 0;                      // 10% of games hold at most this many coins after the throw
    std::int32_t coinsMedian = 0;                   // 50%
    std::int32_t coinsHigh = 0;                     // 90%
    std::array<double, kPayTable.size()> rowWins{}; // expected wins by each pay row in this throw
};

struct SessionLimits {
    std::int32_t spreadCap = 600;     // highest Spread carried (games that open with coins)
    std::int32_t coinsCap = 0;        // highest Coins carried; 0 picks one from the stake
    double stopBelow = 1e-13;         // stop once less than this chance is still playing
    std::size_t throwLimit = 200'000; // and never carry more throws than this
    std::size_t endlessThrows = 1000; // throws carried in a game that cannot end
};

struct Session {
    std::int32_t stake = 0;
    std::int32_t startCoins = 0;
    std::int32_t startSpread = 0;
    // Whether the game can end. One opened with 0 coins or fewer cannot: see analyseSession.
    bool canEnd = true;
    std::vector<ThrowStep> steps; // throw n at index n - 1
    double expectedThrows = 0;    // until the coins run out; games that can end only
    std::size_t medianThrows = 0;
    std::size_t throws90 = 0;     // 90% of games are over after at most this many throws
    bool doublingDefined = false; // only a positive start can double
    double doublingChance = 0;    // chance that Coins ever reaches twice the start
    std::int32_t spreadLow = 0, spreadHigh = 0, coinsLow = 0, coinsHigh = 0; // the caps
    double leftOut = 0;       // chance carried past the caps or dropped as negligible
    double pastSpreadCap = 0; // the parts of it that went past each cap
    double pastCoinsCap = 0;
    double stillPlaying = 0; // chance still playing after the last throw carried
    double endedWithin = 0;  // chance that the game ended within the throws carried

    // Coins won per coin spent over the first `throws` throws (fewer when the game ends).
    double returnOverFirst(std::size_t throws) const;
    // The same over the whole game.
    double returnOverGame() const { return returnOverFirst(steps.size()); }
    // The chance that a throw made over the first `throws` throws wins by pay row `row`: its
    // expected wins over the expected throws made.
    double rowChanceOverFirst(std::size_t row, std::size_t throws) const;
    // The coins that pay row `row` pays per coin spent over the first `throws` throws: its part
    // of returnOverFirst.
    double rowReturnOverFirst(std::size_t row, std::size_t throws) const;
    // The expected wins by pay row `row` over the first `throws` throws.
    double rowWinsOverFirst(std::size_t row, std::size_t throws) const;
};

// Chances below this are dropped from the ends of each row of Spread after every throw (and
// counted as left out): they can add up to nothing that shows, and they would keep far corners
// of the grid alive. A game that never ends spreads its chance over ever more states (each win
// it may yet have had adds a row of Spread, and the rows widen with the mixes of wins), so it
// drops states under 1e-17: that keeps the states carried nearly level from the first thousand
// throws on and the work about linear in the throws (3000 take under 2.5 times as long as
// 1500), where 1e-30 let them grow for twice as long. It leaves out about 1e-11 over 3000
// throws, a tenth of what the caps may.
constexpr double negligibleChance(bool gameCanEnd) { return gameCanEnd ? 1e-30 : 1e-17; }

// A game that opens with coins ends when a throw leaves exactly 0 coins, and the distribution
// is carried until almost no chance is left playing. A game opened with 0 coins or fewer
// starts at Spread 0 and draws over negative widths; it never holds more coins than its
// Spread, which stays below 0 after every throw, so no throw leaves exactly 0 coins and the
// button is never disabled. It is carried over `endlessThrows` throws of a player who keeps
// pressing. Widens the caps by itself when they would leave out more than 1e-10.
Session analyseSession(std::int32_t stake, const SessionLimits& limits = {});

} // namespace tolmi::odds
