// The floor and the throw rules on integers: what two steps of the generator cost alone, and
// what a whole throw costs on top of its two steps (draws, table look-ups, pay, Spread; no text).

#include "core/game_state.h"
#include "core/random_source.h"
#include "core/throw_rules.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr std::uint32_t kSeed = 20240611;

void TwoMersenneSteps(benchmark::State& state)
{
    std::mt19937 engine(kSeed);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine());
        benchmark::DoNotOptimize(engine());
    }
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
    state.counters["refills"] = static_cast<double>(refills);
    state.counters["spread_at_end"] = game.Spread;
}
BENCHMARK(CoreThrow);

} // namespace
