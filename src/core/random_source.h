#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <type_traits>

namespace tolmi {

// A source of 32-bit random words, one per step. The game runs on a Mersenne twister; tests
// hand the game a scripted source instead.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint32_t next() = 0;
};

class MersenneSource final : public RandomSource {
public:
    explicit MersenneSource(std::uint32_t seed) : engine_(seed) {}
    std::uint32_t next() override { return static_cast<std::uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

// One word mapped to 0 .. n - 1 by (x * n) >> 32, the same on every compiler; 0 for n of 0
// and 1. A negative width n gives n .. -1 (-1 minus the word mapped over -n), so the sum of a
// triple and an offset always stays within 32 bits.
constexpr std::int32_t drawnFrom(std::uint32_t word, std::int32_t n) noexcept
{
    const auto scaled = [word](std::uint64_t width) {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(word) * width) >> 32);
    };
    if (n >= 0)
        return static_cast<std::int32_t>(scaled(static_cast<std::uint64_t>(n)));
    const std::int64_t width = -static_cast<std::int64_t>(n);
    return static_cast<std::int32_t>(-1 - static_cast<std::int64_t>(scaled(static_cast<std::uint64_t>(width))));
}

// draw(n): one step of the source, mapped by drawnFrom. Every call is exactly one step. Written
// for any kind of source, so that a caller holding a MersenneSource steps it without a virtual
// call: the throw costs little more than its two steps.
template <class Source>
std::int32_t draw(Source& source, std::int32_t n)
{
    static_assert(std::is_base_of_v<RandomSource, Source>, "a draw takes one step of a RandomSource");
    return drawnFrom(source.next(), n);
}

// The inverse of drawnFrom: the smallest word that makes draw(n) give `result`, which must be
// one that draw(n) can give (0 .. n - 1, or n .. -1 for a negative n, or 0 for n of 0 and 1).
// Lets a scripted source ask for a chosen outcome, and counts the words behind each outcome:
// those of `result` run from its word up to the word of the next result in the word's order.
std::uint32_t wordForDraw(std::int32_t result, std::int32_t n) noexcept;

// Milliseconds since the last midnight UTC, 0 .. 86,399,999: the seed of a run. The date plays
// no part, so runs in the same millisecond of the day on any date draw alike.
std::uint32_t millisecondOfUtcDay(std::chrono::system_clock::time_point now) noexcept;

} // namespace tolmi
