#pragma once

#include "core/random_source.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tolmi::odds {

// A random source that hands out up to two chosen words, then repeats the last: enough for one
// throw (digit, then offset), so the analysis can ask the game's own throw what a chosen draw
// does.
class FixedWords final : public RandomSource {
public:
    explicit FixedWords(std::uint32_t first, std::uint32_t second = 0) : words_{first, second} {}
    std::uint32_t next() override
    {
        const std::uint32_t word = words_[index_];
        index_ = 1;
        return word;
    }

private:
    std::array<std::uint32_t, 2> words_;
    std::size_t index_ = 0;
};

} // namespace tolmi::odds
