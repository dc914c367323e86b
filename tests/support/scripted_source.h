#pragma once

#include "core/random_source.h"

#include <cstdint>
#include <deque>
#include <stdexcept>

// A random source that plays back the words it is given, so a test can choose each throw's
// triple and offset. Running out of words is a fault of the test and throws.
class ScriptedSource final : public tolmi::RandomSource {
public:
    std::uint32_t next() override
    {
        if (words_.empty())
            throw std::logic_error("the scripted random source ran out of words");
        ++steps_;
        const std::uint32_t word = words_.front();
        words_.pop_front();
        return word;
    }

    // Scripts one throw: draw(9) gives `digit`, then the offset draw over `width` (of either sign)
    // gives `offset`.
    ScriptedSource& thenThrow(std::int32_t digit, std::int32_t offset, std::int32_t width)
    {
        words_.push_back(tolmi::wordForDraw(digit, 9));
        words_.push_back(tolmi::wordForDraw(offset, width));
        return *this;
    }

    ScriptedSource& thenWord(std::uint32_t word)
    {
        words_.push_back(word);
        return *this;
    }

    std::size_t steps() const { return steps_; }

private:
    std::deque<std::uint32_t> words_;
    std::size_t steps_ = 0;
};

// Digits that pick each triple (222 also comes from 8).
namespace digit {
inline constexpr std::int32_t k111 = 0, k222 = 1, k333 = 2, k444 = 3, k555 = 4, k666 = 5, k777 = 6, k888 = 7;
}
