// The simulation's hot path against its floor: simulated throws per second on one core, next
// to a loop that only steps std::mt19937 twice per throw (the two draws every throw makes).
// The goal is at least half the generator's own rate.

#include "monte_carlo.h"

#include "core/game_state.h"
#include "core/opening.h"
#include "core/random_source.h"
#include "core/throw_rules.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kSeed = 20261222;

void TwoGeneratorStepsPerThrow(benchmark::State& state)
{
    std::mt19937 engine(kSeed);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine());
        benchmark::DoNotOptimize(engine());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TwoGeneratorStepsPerThrow);

// The core's throw alone, with the coins topped up so the game never ends: what the hot path
// cannot go below.
void CoreThrowAlone(benchmark::State& state)
{
    tolmi::MersenneSource source(kSeed);
    tolmi::GameState game;
    game.Coins = 1'000'000'000;
    game.Spread = 50;
    for (auto _ : state) {
        tolmi::throwOnce(game, source);
        benchmark::DoNotOptimize(game.Coins);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CoreThrowAlone);

// Whole games from a stake, exactly as the cross-check plays them (checkpoints for the return
// over the first 10, 100 and 1000 throws and the doubling watch included); one item is one throw.
void SimulatedThrows(benchmark::State& state)
{
    const auto stake = static_cast<std::int32_t>(state.range(0));
    tolmi::MersenneSource source(kSeed);
    tolmi::GameState start;
    start.Coins = tolmi::coinsForStake(stake);
    start.Spread = tolmi::startingSpread(start.Coins, 0);
    const std::vector<std::size_t> checkpoints {10, 100, 1000};
    std::vector<std::int32_t> coinsAt(checkpoints.size());
    std::int64_t throws = 0;
    for (auto _ : state) {
        const auto game
            = tolmi::odds::playGame(start, source, ~std::uint64_t {0}, 2 * start.Coins, checkpoints, coinsAt);
        throws += static_cast<std::int64_t>(game.throws);
        benchmark::DoNotOptimize(coinsAt.data());
    }
    state.SetItemsProcessed(throws);
}
BENCHMARK(SimulatedThrows)->Arg(100)->Arg(250);

} // namespace
