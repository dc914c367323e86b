#pragma once

#include "core/game_state.h"
#include "core/pay_table.h"
#include "core/random_source.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// The same figures as the exact analysis, played out: the game's own MersenneSource and
// throwOnce, seeded, split into fixed jobs that any number of threads share, so a seed gives the
// same counts on every machine.
namespace tolmi::odds {

struct SimulationPlan {
    std::int32_t stake = 100;
    std::uint64_t games = 1'000'000;          // whole games from the stake
    std::uint64_t longRunThrows = 20'000'000; // throws of a game that never runs out of coins
    std::uint64_t throwsPerWidth = 1'000'000;
    std::vector<std::int32_t> widths;
    std::vector<std::size_t> returnThrows; // the N of "return over the first N throws"
    std::size_t endlessThrows = 1000;      // throws played in a game that cannot end
    std::uint32_t seed = 1;
    unsigned threads = 0; // 0: one per core
};

// Sums over independent samples, enough for a mean and its standard error.
struct Tally {
    double count = 0, sum = 0, sumOfSquares = 0;
    void add(double x)
    {
        count += 1;
        sum += x;
        sumOfSquares += x * x;
    }
    void merge(const Tally& other);
    double mean() const { return sum / count; }
    double standardError() const;
};

// A ratio of sums over samples (coins won over coins spent), with sums for its standard error.
struct RatioTally {
    double count = 0, top = 0, bottom = 0, topSquares = 0, bottomSquares = 0, cross = 0;
    void add(double x, double y);
    void merge(const RatioTally& other);
    double ratio() const { return top / bottom; }
    double standardError() const;
};

struct SimulationResult {
    std::map<std::int32_t, Tally> winAtWidth;
    Tally longRunHits, longRunReturn, longRunSpread;       // one sample per long-run job
    std::uint64_t fewestLongRunThrows = 0;                 // in the shortest long-run job
    std::map<std::uint64_t, std::uint64_t> throwsUntilEnd; // games by their length
    std::uint64_t gamesNotEnded = 0;                       // games still on after endlessThrows (cannot-end games)
    std::uint64_t gamesEnded = 0;
    Tally throws;
    Tally doubled;
    std::map<std::size_t, RatioTally> returnOverFirst;
    // Wins by each pay row per throw made: in the long run (one sample per chain), over the
    // first N throws and over whole games (games that can end only).
    std::array<Tally, kPayTable.size()> longRunRowHits;
    std::map<std::size_t, std::array<RatioTally, kPayTable.size()>> rowChanceOverFirst;
    std::array<RatioTally, kPayTable.size()> rowChanceOverGame;
    Tally coinsAtEnd; // coins after endlessThrows, for games that cannot end
    unsigned threadsUsed = 0;
    std::uint64_t throwsPlayed = 0;
};

SimulationResult simulate(const SimulationPlan& plan);

// One game played with the game's own generator, as the hot path plays it: up to `limit`
// throws, stopping when a throw leaves 0 coins. Records the coins after each throw count in
// `checkpoints` (ascending; a game that has ended holds 0) and the wins by each pay row up to
// it, and whether Coins ever reached `doubleAt`.
using RowWins = std::array<std::uint32_t, kPayTable.size()>;
struct PlayedGame {
    std::uint64_t throws = 0;
    bool ended = false;
    bool doubled = false;
    std::int32_t coinsAtEnd = 0;
    RowWins rowWins{}; // over the whole game
};
PlayedGame playGame(GameState start, MersenneSource& source, std::uint64_t limit, std::int32_t doubleAt,
                    const std::vector<std::size_t>& checkpoints, std::vector<std::int32_t>& coinsAtCheckpoint,
                    std::vector<RowWins>& rowWinsAtCheckpoint);

} // namespace tolmi::odds
