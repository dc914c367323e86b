/*
 * Checks how a draw turns one 32-bit word of a source into a number within a width, with scripted
 * extreme words, a bare std::mt19937 stepped alongside, and a long statistical run. The seed tests
 * then hold that the time within the UTC day alone decides what a Mersenne source draws.
 */
#include "core/random_source.h"
#include "support/scripted_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace {

using namespace std::chrono;

TEST(Draw, ZeroAndOneWidthsGiveZeroAndStillStepTheSource)
{
    tolmi::MersenneSource drawn(1234);
    std::mt19937 reference(1234);
    EXPECT_EQ(tolmi::draw(drawn, 0), 0);
    EXPECT_EQ(tolmi::draw(drawn, 1), 0);
    reference.discard(2);
    // The third draw sees the engine's third word: both draws above took one step each.
    const auto third = static_cast<std::uint64_t>(reference());
    // For a positive width the word is multiplied in 64 bits and the top half kept, which gives 0
    // to width - 1.
    EXPECT_EQ(tolmi::draw(drawn, 1000), static_cast<std::int32_t>((third * 1000) >> 32));
}

TEST(Draw, StaysWithinItsWidthAtTheExtremeWords)
{
    for (const std::int32_t n : {2, 9, 111, 112, 2147483647}) {
        ScriptedSource source;
        source.thenWord(0).thenWord(0xFFFFFFFFu);
        EXPECT_EQ(tolmi::draw(source, n), 0);
        // With n = 9 the largest word gives 38654705655, just under 9 * 2^32, so the shift leaves
        // 8 and never 9.
        EXPECT_EQ(tolmi::draw(source, n), n - 1);
    }
}

TEST(Draw, NegativeWidthGivesFromTheWidthToMinusOne)
{
    ScriptedSource source;
    source.thenWord(0).thenWord(0xFFFFFFFFu).thenWord(0).thenWord(0xFFFFFFFFu).thenWord(0);
    EXPECT_EQ(tolmi::draw(source, -1), -1);
    EXPECT_EQ(tolmi::draw(source, -5), -5);
    EXPECT_EQ(tolmi::draw(source, -5), -1);
    // The smallest integer has no positive 32-bit counterpart, so a draw that negated its width in
    // 32 bits would overflow here.
    EXPECT_EQ(tolmi::draw(source, -2147483647 - 1), -2147483647 - 1);
    EXPECT_EQ(tolmi::draw(source, -2147483647 - 1), -1);
    EXPECT_EQ(source.steps(), 5u);
}

TEST(Draw, WordForDrawIsTheSmallestWordOfEveryResult)
{
    // Both signs of width, the extremes included: the word gives the result, and the word
    // before it gives another, so counting the words between two results counts them all.
    for (const std::int32_t n :
         {0, 1, 2, 9, 14, 112, 223, 100000, 2147483647, -1, -2, -7, -112, -100000, -2147483647, -2147483647 - 1}) {
        // Held in 64 bits so that the smallest integer can be negated. A width of 0 counts as 1,
        // since it still has one result, 0.
        const std::int64_t width = n < 0 ? -std::int64_t{n} : std::max(std::int64_t{n}, std::int64_t{1});
        const std::int64_t first = n < 0 ? n : 0;
        std::vector<std::int32_t> results;
        // Wide ranges are sampled by their first 300 and last 3 results; in narrow ones the two
        // loops overlap and merely repeat a check.
        for (std::int64_t k = 0; k < std::min<std::int64_t>(width, 300); ++k)
            results.push_back(static_cast<std::int32_t>(first + k));
        for (std::int64_t k = std::max<std::int64_t>(width - 3, 0); k < width; ++k)
            results.push_back(static_cast<std::int32_t>(first + k));
        for (const std::int32_t result : results) {
            const std::uint32_t word = tolmi::wordForDraw(result, n);
            ASSERT_EQ(tolmi::drawnFrom(word, n), result) << "n " << n;
            // Word 0 has no word before it: subtracting 1 would wrap to the largest word.
            if (word > 0) {
                ASSERT_NE(tolmi::drawnFrom(word - 1, n), result) << "n " << n << " result " << result;
            }
        }
    }
}

TEST(Draw, NineWaysAreEvenOverALongFixedSeedRun)
{
    // A chi-square test of draw(9) over a fixed seed: deterministic, and far from the bound of
    // 26.1 (8 degrees of freedom, p = 0.001) unless the mapping is skewed.
    tolmi::MersenneSource source(20261222);
    constexpr int kDraws = 900'000;
    std::array<int, 9> counts{};
    for (int i = 0; i < kDraws; ++i)
        ++counts[static_cast<std::size_t>(tolmi::draw(source, 9))];
    double chiSquare = 0;
    for (const int count : counts) {
        const double expected = kDraws / 9.0;
        // Each way expects 100000 draws, so a count that is off by 1000 adds 10 to the sum.
        chiSquare += (count - expected) * (count - expected) / expected;
    }
    EXPECT_LT(chiSquare, 26.1);
}

TEST(Seed, IsTheMillisecondOfTheUtcDay)
{
    const sys_days day = 2026y / December / 22;
    EXPECT_EQ(tolmi::millisecondOfUtcDay(day), 0u);
    EXPECT_EQ(tolmi::millisecondOfUtcDay(day + 12h + 34min + 56s + 789ms), 45'296'789u);
    // The spare 999 microseconds are cut off; rounding up would give 86400000, a millisecond past
    // the day's last.
    EXPECT_EQ(tolmi::millisecondOfUtcDay(day + 23h + 59min + 59s + 999ms + 999us), 86'399'999u);
}

TEST(Seed, SameMillisecondOnAnotherDateDrawsTheSame)
{
    const auto moment = 7h + 1min + 2s + 3ms;
    tolmi::MersenneSource first(tolmi::millisecondOfUtcDay(sys_days{2026y / January / 1} + moment));
    tolmi::MersenneSource second(tolmi::millisecondOfUtcDay(sys_days{1999y / July / 31} + moment + 400us));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(tolmi::draw(first, 1000), tolmi::draw(second, 1000));
}

} // namespace
