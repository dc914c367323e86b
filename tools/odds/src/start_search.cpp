#include "start_search.h"

#include "time_of_day.h"

#include "core/random_source.h"
#include "core/throw_rules.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <random>
#include <stdexcept>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tolmi::odds {
namespace {

// std::mt19937 as the standard defines it: the state's words from the seed, and an output from
// three of them. Output j (below 227) reads only words j, j + 1 and j + 397 of the seeded state,
// before any twist has changed them.
constexpr std::uint32_t kSeedMultiplier = 1812433253u;
constexpr std::size_t kShift = 397; // the standard's m
constexpr std::uint32_t kTwistMask = 0x9908b0dfu;

constexpr std::uint32_t nextStateWord(std::uint32_t previous, std::uint32_t index)
{
    return kSeedMultiplier * (previous ^ (previous >> 30)) + index;
}

constexpr std::uint32_t outputOf(std::uint32_t word, std::uint32_t following, std::uint32_t shifted)
{
    const std::uint32_t y = (word & 0x8000'0000u) | (following & 0x7fff'ffffu);
    std::uint32_t z = shifted ^ (y >> 1) ^ ((y & 1u) != 0 ? kTwistMask : 0u);
    z ^= z >> 11;
    z ^= (z << 7) & 0x9d2c'5680u;
    z ^= (z << 15) & 0xefc6'0000u;
    z ^= z >> 18;
    return z;
}

// The first rolls are checked on this many throws side by side; the moments that pass are
// played on the game's own generator for the rolls after them. Four rolls leave about one
// moment in a few hundred million of the wrong ones.
constexpr std::size_t kScreenedThrows = 4;
constexpr std::size_t kScreenedOutputs = 2 * kScreenedThrows; // a throw takes two words
static_assert(kScreenedOutputs <= kMostPartialOutputs);

// Seeds worked out side by side: eight vectors of sixteen, enough independent chains to keep the
// multiplier busy while each step waits on the one before it. The chains are values, not an
// array, so that they stay in registers (in a sanitized build too).
using Words = std::uint32_t __attribute__((vector_size(16 * sizeof(std::uint32_t))));
constexpr std::size_t kWordsPerVector = 16;
struct Chains {
    Words v0, v1, v2, v3, v4, v5, v6, v7;
};
constexpr std::size_t kLanes = 8 * kWordsPerVector;

// The words of the seeded state that the first outputs read, for a block of seeds: words 0 to
// kScreenedOutputs, and kShift to kShift + kScreenedOutputs - 1.
struct SeededBlock {
    std::array<Chains, kScreenedOutputs + 1> low;
    std::array<Chains, kScreenedOutputs> high;
};

std::uint32_t laneOf(const Chains& chains, std::size_t lane)
{
    const Words* vectors[] = {&chains.v0, &chains.v1, &chains.v2, &chains.v3,
                              &chains.v4, &chains.v5, &chains.v6, &chains.v7};
    return (*vectors[lane / kWordsPerVector])[lane % kWordsPerVector];
}

// One step of the seeding in every chain, in place (a vector passed by value would change with
// the processor's vector width).
[[gnu::always_inline]] inline void stepChains(Chains& x, std::uint32_t index)
{
    x.v0 = kSeedMultiplier * (x.v0 ^ (x.v0 >> 30)) + index;
    x.v1 = kSeedMultiplier * (x.v1 ^ (x.v1 >> 30)) + index;
    x.v2 = kSeedMultiplier * (x.v2 ^ (x.v2 >> 30)) + index;
    x.v3 = kSeedMultiplier * (x.v3 ^ (x.v3 >> 30)) + index;
    x.v4 = kSeedMultiplier * (x.v4 ^ (x.v4 >> 30)) + index;
    x.v5 = kSeedMultiplier * (x.v5 ^ (x.v5 >> 30)) + index;
    x.v6 = kSeedMultiplier * (x.v6 ^ (x.v6 >> 30)) + index;
    x.v7 = kSeedMultiplier * (x.v7 ^ (x.v7 >> 30)) + index;
}

#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__)
#define TOLMI_ODDS_WIDEST_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define TOLMI_ODDS_WIDEST_VECTORS
#endif

// Seeds `first` to `first` + kLanes - 1: the 404 steps of the seeding that the first eight
// outputs need, for every lane at once.
TOLMI_ODDS_WIDEST_VECTORS void seedBlock(std::uint32_t first, SeededBlock& block)
{
    const Words lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const Words base = first + lanes;
    constexpr std::uint32_t n = kWordsPerVector;
    Chains x{base, base + n, base + 2 * n, base + 3 * n, base + 4 * n, base + 5 * n, base + 6 * n, base + 7 * n};
    block.low[0] = x;
    std::uint32_t index = 1;
    for (; index <= kScreenedOutputs; ++index) {
        stepChains(x, index);
        block.low[index] = x;
    }
    for (; index < kShift; ++index)
        stepChains(x, index);
    for (; index < kShift + kScreenedOutputs; ++index) {
        stepChains(x, index);
        block.high[index - kShift] = x;
    }
}

// The first outputs of one lane of a seeded block, one a step, as the game's throw asks for them.
class BlockWords final : public RandomSource {
public:
    BlockWords(const SeededBlock& block, std::size_t lane) : block_(block), lane_(lane) {}
    std::uint32_t next() override
    {
        if (taken_ >= kScreenedOutputs)
            throw std::logic_error("a screened throw asked for more words than were worked out");
        const std::size_t j = taken_++;
        return outputOf(laneOf(block_.low[j], lane_), laneOf(block_.low[j + 1], lane_), laneOf(block_.high[j], lane_));
    }

private:
    const SeededBlock& block_;
    std::size_t lane_;
    std::size_t taken_ = 0;
};

// Plays the game's throws on `source` and compares each roll, stopping at the first that differs.
template <class Source>
bool playsRolls(GameState game, Source& source, std::span<const std::int32_t> rolls)
{
    for (std::size_t n = 0; n < rolls.size(); ++n) {
        // A throw that leaves 0 coins disables the button: no roll after it.
        if (n > 0 && outOfCoins(game))
            return false;
        throwOnce(game, source);
        if (game.Roll != rolls[n])
            return false;
    }
    return true;
}

// Seeds from `first` up to `end` (one past), within one day.
void searchRange(const GameState& opening, std::span<const std::int32_t> rolls, std::uint32_t first, std::uint32_t end,
                 std::vector<std::uint32_t>& found)
{
    const std::span<const std::int32_t> screened = rolls.first(std::min(rolls.size(), kScreenedThrows));
    SeededBlock block;
    for (std::uint32_t start = first; start < end; start += kLanes) {
        seedBlock(start, block);
        const std::size_t lanes = std::min<std::size_t>(kLanes, end - start);
        for (std::size_t l = 0; l < lanes; ++l) {
            BlockWords words(block, l);
            if (!playsRolls(opening, words, screened))
                continue;
            // The screen played the generator's own first words; the rolls after them are
            // played on the game's generator itself.
            const std::uint32_t seed = start + static_cast<std::uint32_t>(l);
            if (rolls.size() == screened.size() || showsRolls(opening, seed, rolls))
                found.push_back(seed);
        }
    }
}

} // namespace

SearchSpan spanAround(std::uint32_t millisecond, std::uint32_t minutes)
{
    const std::uint64_t reach = std::uint64_t{minutes} * 60'000;
    if (2 * reach + 1 >= kMillisecondsPerDay)
        return {0, kMillisecondsPerDay};
    const std::uint64_t first = (millisecond + kMillisecondsPerDay - reach) % kMillisecondsPerDay;
    return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(2 * reach + 1)};
}

void firstOutputs(std::uint32_t seed, std::span<std::uint32_t> outputs)
{
    if (outputs.size() > kMostPartialOutputs)
        throw std::invalid_argument("more outputs than the seeded state holds untwisted");
    std::array<std::uint32_t, kShift + kMostPartialOutputs> state;
    state[0] = seed;
    const std::size_t words = kShift + outputs.size();
    for (std::size_t i = 1; i < words; ++i)
        state[i] = nextStateWord(state[i - 1], static_cast<std::uint32_t>(i));
    for (std::size_t j = 0; j < outputs.size(); ++j)
        outputs[j] = outputOf(state[j], state[j + 1], state[j + kShift]);
}

bool showsRolls(const GameState& opening, std::uint32_t seed, std::span<const std::int32_t> rolls)
{
    MersenneSource source(seed);
    return playsRolls(opening, source, rolls);
}

std::vector<std::uint32_t> findStarts(const GameState& opening, std::span<const std::int32_t> rolls, SearchSpan span,
                                      unsigned threads)
{
    if (rolls.empty())
        throw std::invalid_argument("a search needs at least one roll");
    span.count = std::min(span.count, kMillisecondsPerDay);
    span.first %= kMillisecondsPerDay;

    // The span in chunks of the day that the threads take in turn, each into its own list.
    constexpr std::uint32_t kChunk = 1u << 20;
    struct Chunk {
        std::uint32_t first, end;
    };
    std::vector<Chunk> chunks;
    std::uint32_t left = span.count;
    std::uint32_t at = span.first;
    while (left > 0) {
        const std::uint32_t length = std::min({left, kChunk, kMillisecondsPerDay - at});
        chunks.push_back({at, at + length});
        left -= length;
        at = (at + length) % kMillisecondsPerDay;
    }
    std::vector<std::vector<std::uint32_t>> found(chunks.size());
    std::atomic<std::size_t> nextChunk{0};
    const auto work = [&] {
        for (std::size_t k = nextChunk++; k < chunks.size(); k = nextChunk++)
            searchRange(opening, rolls, chunks[k].first, chunks[k].end, found[k]);
    };
    const unsigned wanted = threads != 0 ? threads : usableCores();
    const auto count = static_cast<unsigned>(std::min<std::size_t>(wanted, chunks.size()));
    {
        std::vector<std::jthread> pool;
        for (unsigned t = 1; t < count; ++t)
            pool.emplace_back(work);
        work();
    }

    std::vector<std::uint32_t> starts;
    for (const auto& list : found)
        starts.insert(starts.end(), list.begin(), list.end());
    std::sort(starts.begin(), starts.end());
    return starts;
}

unsigned usableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace tolmi::odds
