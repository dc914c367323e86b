// The generator floor and what runs on it: two steps of the generator alone (the two draws of
// every throw), the throw rules on integers on top of those steps (draws, table look-ups, pay,
// Spread; no text), and the odds tool's simulation, whole games as its cross-check plays them.
// Each reports throws per second, so the simulation's rate reads against the generator's.

#include "monte_carlo.h"

#include "core/game_state.h"
#include "core/opening.h"
#include "core/random_source.h"
#include "core/throw_rules.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kSeed = 20240611;

void TwoMersenneSteps(benchmark::State& state)
{
    std::mt19937 engine(kSeed);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine());
        benchmark::DoNotOptimize(engine());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TwoMersenneSteps);

// A game opened with 50 coins and Spread 50. Whenever the coins run low they are topped up to 50
// (two compares and a store, so it stays inside the timing), so every iteration is a real throw
// and the game never reaches 0 coins. Spread is left to the rules: losses narrow it and wins
// widen it again, so it keeps to the few tens the game itself sees.
void CoreThrow(benchmark::State& state)
{
    tolmi::MersenneSource source(kSeed);
    tolmi::GameState game;
    game.Coins = 50;
    game.Spread = 50;
    std::int64_t refills = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tolmi::throwOnce(game, source));
        if (game.Coins < 2) {
            game.Coins = 50;
            ++refills;
        }
    }
    benchmark::DoNotOptimize(game);
    state.SetItemsProcessed(state.iterations());
    state.counters["refills"] = static_cast<double>(refills);
    state.counters["spread_at_end"] = game.Spread;
}
BENCHMARK(CoreThrow);

// Whole games from a stake on one core, exactly as the cross-check plays them (checkpoints for
// the return over the first 10, 100 and 1000 throws and the doubling watch included); one item
// is one throw.
void SimulatedThrows(benchmark::State& state)
{
    const auto stake = static_cast<std::int32_t>(state.range(0));
    tolmi::MersenneSource source(kSeed);
    tolmi::GameState start;
    start.Coins = tolmi::coinsForStake(stake);
    start.Spread = tolmi::startingSpread(start.Coins, 0);
    const std::vector<std::size_t> checkpoints{10, 100, 1000};
    std::vector<std::int32_t> coinsAt(checkpoints.size());
    std::vector<tolmi::odds::RowWins> rowWinsAt(checkpoints.size());
    std::int64_t throws = 0;
    for (auto _ : state) {
        const auto game =
            tolmi::odds::playGame(start, source, ~std::uint64_t{0}, 2 * start.Coins, checkpoints, coinsAt, rowWinsAt);
        throws += static_cast<std::int64_t>(game.throws);
        benchmark::DoNotOptimize(coinsAt.data());
    }
    state.SetItemsProcessed(throws);
}
BENCHMARK(SimulatedThrows)->Arg(100)->Arg(250);

} // namespace
