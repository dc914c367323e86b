#include "fixed_words.h"
#include "throw_outcomes.h"

#include "core/random_source.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace tolmi::odds;

namespace {

struct WidthCase {
    std::int32_t width;
    std::int64_t winningPairs; // of 9 digits times |width| offsets (1 offset at width 0)
    std::int64_t allPairs;
};

// Worked out by hand: up to 111 only offset 0 wins (9 pairs); 112 to 222 add offset 111 for
// every triple but 888 (8 more); 223 adds 222 for triples up to 666 (7 more); from 778 on all
// 43 pairs count. Below 0 an offset of -111 wins for every triple but 111, -222 for 333 up.
class WinChanceAtWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WinChanceAtWidth, CountsEveryWinningPairCrossingWinsIncluded)
{
    const WidthCase c = GetParam();
    const WinChance chance = winChanceAtWidth(c.width);
    EXPECT_EQ(chance.winningPairs, c.winningPairs);
    EXPECT_EQ(chance.allPairs, c.allPairs);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(HandWorked, WinChanceAtWidth,
    ::testing::Values(WidthCase {1, 9, 9}, WidthCase {2, 9, 18}, WidthCase {111, 9, 999}, WidthCase {112, 17, 1008},
        WidthCase {222, 17, 1998}, WidthCase {223, 24, 2007}, WidthCase {777, 42, 6993}, WidthCase {778, 43, 7002},
        WidthCase {5000, 43, 45000}, WidthCase {0, 9, 9}, WidthCase {-1, 0, 9}, WidthCase {-110, 0, 990},
        WidthCase {-111, 8, 999}, WidthCase {-221, 8, 1989}, WidthCase {-222, 14, 1998}));
// clang-format on

TEST(WinChance, IsOneInWidthUpTo111AndSeventeenNinthsOfThatUpTo222)
{
    EXPECT_DOUBLE_EQ(winChanceAtWidth(1).value(), 1.0);
    EXPECT_DOUBLE_EQ(winChanceAtWidth(2).value(), 0.5);
    EXPECT_DOUBLE_EQ(winChanceAtWidth(111).value(), 1.0 / 111);
    EXPECT_DOUBLE_EQ(winChanceAtWidth(112).value(), 17.0 / (9 * 112));
    EXPECT_DOUBLE_EQ(winChanceAtWidth(222).value(), 17.0 / (9 * 222));
}

std::int64_t pairsWinning(const std::vector<ThrowOutcome>& outcomes, std::int32_t coinsWon)
{
    std::int64_t pairs = 0;
    for (const ThrowOutcome& o : outcomes) {
        if (o.coinsWon == coinsWon)
            pairs += o.pairs;
    }
    return pairs;
}

TEST(ThrowOutcomes, CrossingWinsPayTheRowTheRollLandsOn)
{
    // Width 112: 888 is hit by 888 + 0 and by 777 + 111; 222 by two digits + 0 and 111 + 111;
    // 888 + 111 = 999 pays nothing.
    const auto outcomes = outcomesAtSpread(spreadForWidth(112));
    EXPECT_EQ(pairsWinning(outcomes, 40), 2);
    EXPECT_EQ(pairsWinning(outcomes, 2), 3);
    EXPECT_EQ(pairsWinning(outcomes, 1), 1);
    EXPECT_EQ(pairsWinning(outcomes, 0), 9 * 112 - 17);
}

TEST(ThrowOutcomes, LossNarrowsSpreadAndWinAddsItsBonusAfterTheNarrowing)
{
    const std::int32_t spread = 15;
    for (const ThrowOutcome& o : outcomesAtSpread(spread)) {
        EXPECT_EQ(o.coinsSpent, 1);
        EXPECT_EQ(o.coinsChange, o.coinsWon - 1);
        if (o.coinsWon == 0) {
            EXPECT_EQ(o.spreadAfter, spread - 1);
            EXPECT_EQ(o.pairs, 9 * 14 - 9);
        }
        if (o.coinsWon == 1) {
            EXPECT_EQ(o.spreadAfter, spread - 1 + 5);
        }
        if (o.coinsWon == 40) {
            EXPECT_EQ(o.spreadAfter, spread - 1 + 40);
        }
    }
    EXPECT_EQ(widthAtSpread(spread), 14);
    EXPECT_EQ(spreadForWidth(14), spread);
}

TEST(ThrowOutcomes, ChancesAddUpToOneAtEverySpreadOfBothSigns)
{
    const OutcomeTable table(-300, 800);
    for (std::int32_t spread = table.lowest(); spread <= table.highest(); ++spread) {
        std::int64_t pairs = 0;
        for (const ThrowOutcome& o : table.at(spread))
            pairs += o.pairs;
        ASSERT_EQ(pairs, table.at(spread).front().allPairs) << "at Spread " << spread;
    }
    EXPECT_EQ(table.mostCoinsGained(), 39);
    EXPECT_EQ(table.mostSpreadGained(), 39);
    EXPECT_THROW(table.at(801), std::out_of_range);
}

// The reason a game opened with no coins never ends: from any Spread of 0 or less a throw
// leaves Spread below 0 and never raises Coins by more than it raises Spread, so a game
// that starts with Coins <= Spread = 0 keeps Coins <= Spread < 0 after every throw.
TEST(ThrowOutcomes, FromSpreadZeroOrLessCoinsNeverCatchUpWithSpread)
{
    const OutcomeTable table(-1200, 0); // below -777 every offset band is in
    for (std::int32_t spread = table.lowest(); spread <= table.highest(); ++spread) {
        for (const ThrowOutcome& o : table.at(spread)) {
            ASSERT_LT(o.spreadAfter, 0) << "at Spread " << spread;
            ASSERT_LE(o.coinsChange, o.spreadAfter - spread) << "at Spread " << spread;
        }
    }
}

TEST(GameDraw, RangesFollowTheCoreForEverySign)
{
    EXPECT_EQ(drawRange(5).lowest, 0);
    EXPECT_EQ(drawRange(5).highest, 4);
    EXPECT_EQ(drawRange(-5).lowest, -5);
    EXPECT_EQ(drawRange(-5).highest, -1);
    EXPECT_EQ(drawRange(0).count(), 1);
    EXPECT_EQ(drawRange(1).count(), 1);
}

TEST(GameDraw, WordsForEachOffsetCoverAllWordsAndDrawThatOffset)
{
    for (const std::int32_t width : {2, 3, 9, 111, 1000, -1, -7, -112}) {
        const DrawRange range = drawRange(width);
        std::uint64_t all = 0;
        for (std::int32_t offset = range.lowest; offset <= range.highest; ++offset) {
            const std::uint64_t words = wordsFor(width, offset);
            all += words;
            // Every offset gets 2^32 / count words, give or take one.
            EXPECT_LE(words, (std::uint64_t{1} << 32) / static_cast<std::uint64_t>(range.count()) + 1);
            FixedWords source(wordFor(width, offset));
            EXPECT_EQ(tolmi::draw(source, width), offset);
        }
        EXPECT_EQ(all, std::uint64_t{1} << 32) << "at width " << width;
    }
    EXPECT_EQ(wordsFor(2, 0), std::uint64_t{1} << 31);
    EXPECT_EQ(wordsFor(5, 7), 0u);
    EXPECT_THROW(wordFor(5, 5), std::invalid_argument);
}

} // namespace
