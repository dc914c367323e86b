#pragma once

#include <chrono>
#include <cstdint>
#include <random>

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

// draw(n): one step of the source, mapped to 0 .. n - 1 by (x * n) >> 32, the same on every
// compiler. draw(0) and draw(1) give 0. A negative width n gives n .. -1 (-1 - draw(-n)), so
// the sum of a triple and an offset always stays within 32 bits. Every call is exactly one step.
std::int32_t draw(RandomSource& source, std::int32_t n);

// The raw word that makes draw(n) give `result` (0 <= result < n): the smallest such word.
// Lets a scripted source ask for a chosen outcome.
std::uint32_t wordForDraw(std::int32_t result, std::int32_t n) noexcept;

// Milliseconds since the last midnight UTC, 0 .. 86,399,999: the seed of a run. The date plays
// no part, so runs in the same millisecond of the day on any date draw alike.
std::uint32_t millisecondOfUtcDay(std::chrono::system_clock::time_point now) noexcept;

} // namespace tolmi
