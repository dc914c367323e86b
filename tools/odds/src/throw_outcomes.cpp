/*
 * Works out what a throw can do by running the game's own draw and throw on chosen random words.
 * wordFor turns a wanted digit or offset into a word, playThrow feeds two such words to throwOnce,
 * and outcomesAtSpread merges equal results and weighs them by the pairs behind them.
 * winChanceAtWidth and OutcomeTable are built on those outcomes, whereas builtWinChanceAtWidth
 * weighs the winning pairs by their word counts. Widths and Spreads are converted by asking
 * rollDice, so the step between them is written down nowhere here.
 */
#include "throw_outcomes.h"

#include "fixed_words.h"

#include "core/game_state.h"
#include "core/pay_table.h"
#include "core/random_source.h"
#include "core/throw_rules.h"
#include "core/wrapping.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

namespace tolmi::odds {
namespace {

constexpr std::uint64_t kAllWords = std::uint64_t{1} << 32;
// Coins for the probe throws: far from 0, so the end of a game never colours an outcome.
constexpr std::int32_t kProbeCoins = 1'000'000;

std::int32_t drawAtWord(std::int32_t width, std::uint32_t word)
{
    FixedWords source(word);
    return draw(source, width);
}

// The draw is monotone in the word: rising for widths of 0 or more, falling below 0.
bool risesWithTheWord(std::int32_t width) { return drawAtWord(width, 0xFFFF'FFFFu) >= drawAtWord(width, 0); }

// What a throw changes, used as a map key so that equal results merge. payRow is part of the key,
// so two rows that pay the same stay separate outcomes. spreadAfter comes first in the key and
// therefore sets the order in which outcomesAtSpread lists them.
struct Effect {
    std::int32_t coinsChange;
    std::int32_t spreadAfter;
    std::int32_t coinsWon;
    std::int32_t coinsSpent;
    std::int32_t payRow;
    auto key() const { return std::tuple(spreadAfter, coinsChange, coinsWon, coinsSpent, payRow); }
    bool operator<(const Effect& other) const { return key() < other.key(); }
};

// One throw from `spread` with the digit and the offset chosen, played by the game's core.
Effect playThrow(std::int32_t spread, std::int32_t width, std::int32_t digit, std::int32_t offset)
{
    GameState game;
    game.Coins = kProbeCoins;
    game.Spread = spread;
    const GameState before = game;
    // The digit's word must come first, because the throw draws the digit before the offset.
    FixedWords source(wordFor(9, digit), wordFor(width, offset));
    throwOnce(game, source);
    const PayRow* row = payRowFor(game.Roll);
    const std::int32_t won = row != nullptr ? row->coinsWon : 0;
    // NetLoss moves by the cost less the win, so adding the win back leaves the cost: with a cost
    // of 1 and a win of 5 it moves by -4, and -4 + 5 = 1. The row's index is its distance from the
    // start of kPayTable, which needs payRowFor to return a pointer into that table.
    return {wrappingSub(game.Coins, before.Coins), game.Spread, won,
            wrappingAdd(wrappingSub(game.NetLoss, before.NetLoss), won),
            row != nullptr ? static_cast<std::int32_t>(row - kPayTable.data()) : -1};
}

// The offsets of `offsets` that make the digit's triple plus the offset equal a triple.
std::vector<std::int32_t> winningOffsets(std::int32_t digit, const DrawRange& offsets)
{
    // Each row's triple gives one candidate offset, subtracted in 64 bits so that it cannot
    // overflow before the range test. The triples have to be distinct: a repeated one would list
    // its offset twice and make the count of losing offsets too small.
    const std::int32_t triple = kTripleForDigit.at(static_cast<std::size_t>(digit));
    std::vector<std::int32_t> winning;
    for (const PayRow& row : kPayTable) {
        const std::int64_t offset = std::int64_t{row.triple} - triple;
        if (offsets.holds(offset))
            winning.push_back(static_cast<std::int32_t>(offset));
    }
    return winning;
}

} // namespace

DrawRange drawRange(std::int32_t width)
{
    // The draw is monotone, so the two extreme words give the two ends of the range. Below width 0
    // it falls, which is why the ends are sorted.
    const std::int32_t first = drawAtWord(width, 0);
    const std::int32_t last = drawAtWord(width, 0xFFFF'FFFFu);
    return {std::min(first, last), std::max(first, last)};
}

std::uint32_t wordFor(std::int32_t width, std::int32_t offset)
{
    if (!drawRange(width).holds(offset))
        throw std::invalid_argument("the draw cannot give that offset at that width");
    return wordForDraw(offset, width);
}

std::uint64_t wordsFor(std::int32_t width, std::int32_t offset)
{
    if (!drawRange(width).holds(offset))
        return 0;
    // The words of an offset run up to the first word of the next offset in the words' order;
    // the last offset, the one of the highest word, keeps every word up to 2^32.
    if (offset == drawAtWord(width, 0xFFFF'FFFFu))
        return kAllWords - wordForDraw(offset, width);
    // The last offset has returned already, so this neighbour is still within the range. At width
    // 9, offset 0 has the words from 0 up to 477218589, the first word of offset 1, and so that
    // many words; offset 1 has 477218588.
    const std::int32_t next = risesWithTheWord(width) ? offset + 1 : offset - 1;
    return std::uint64_t{wordForDraw(next, width)} - wordForDraw(offset, width);
}

std::int32_t widthAtSpread(std::int32_t spread)
{
    GameState game;
    game.Spread = spread;
    // Only Spread is read back, and the roll narrows it by the same step whatever it draws, so any
    // word will do.
    FixedWords source(0);
    rollDice(game, source);
    return game.Spread;
}

std::int32_t spreadForWidth(std::int32_t width)
{
    // The throw narrows Spread by the same step whatever it is; learn the step from Spread 0.
    return wrappingSub(width, widthAtSpread(0));
}

std::vector<ThrowOutcome> outcomesAtSpread(std::int32_t spread)
{
    const std::int32_t width = widthAtSpread(spread);
    const DrawRange digits = drawRange(9);
    const DrawRange offsets = drawRange(width);
    // 64 bits, because nine times a wide range of offsets passes the 32-bit limit.
    const std::int64_t allPairs = digits.count() * offsets.count();

    std::map<Effect, std::int64_t> pairsByEffect;
    for (std::int32_t digit = digits.lowest; digit <= digits.highest; ++digit) {
        const std::vector<std::int32_t> winning = winningOffsets(digit, offsets);
        for (const std::int32_t offset : winning)
            ++pairsByEffect[playThrow(spread, width, digit, offset)];

        // A single losing offset stands for all the others of this digit, which keeps the work
        // small however wide the draw is. That is right only while the effect of a loss does not
        // depend on the offset. When every offset wins, as at width 1, there is no loss to play
        // and the search below would find none.
        const std::int64_t losing = offsets.count() - static_cast<std::int64_t>(winning.size());
        if (losing > 0) {
            std::int32_t offset = offsets.lowest;
            while (std::find(winning.begin(), winning.end(), offset) != winning.end())
                ++offset;
            pairsByEffect[playThrow(spread, width, digit, offset)] += losing;
        }
    }

    std::vector<ThrowOutcome> outcomes;
    outcomes.reserve(pairsByEffect.size());
    for (const auto& [effect, pairs] : pairsByEffect)
        outcomes.push_back({pairs, allPairs, effect.coinsChange, effect.spreadAfter, effect.coinsWon, effect.coinsSpent,
                            effect.payRow});
    return outcomes;
}

WinChance winChanceAtWidth(std::int32_t width)
{
    WinChance chance;
    for (const ThrowOutcome& outcome : outcomesAtSpread(spreadForWidth(width))) {
        // Every outcome carries the same total, so it does not matter which one sets it last.
        chance.allPairs = outcome.allPairs;
        if (outcome.coinsWon > 0)
            chance.winningPairs += outcome.pairs;
    }
    return chance;
}

double builtWinChanceAtWidth(std::int32_t width)
{
    const DrawRange digits = drawRange(9);
    const DrawRange offsets = drawRange(width);
    // Multiplied as doubles: 2^32 times 2^32 is 2^64, which would wrap to 0 in 64-bit integers.
    const double allWordPairs = static_cast<double>(kAllWords) * static_cast<double>(kAllWords);
    double chance = 0;
    for (std::int32_t digit = digits.lowest; digit <= digits.highest; ++digit) {
        for (const std::int32_t offset : winningOffsets(digit, offsets)) {
            // Each count is at most 2^32 / 9 + 1 and 2^32, so the product fits 64 bits.
            chance += static_cast<double>(wordsFor(9, digit) * wordsFor(width, offset)) / allWordPairs;
        }
    }
    return chance;
}

OutcomeTable::OutcomeTable(std::int32_t lowest, std::int32_t highest) : lowest_(lowest)
{
    if (highest < lowest)
        throw std::invalid_argument("an outcome table needs at least one Spread");
    rows_.reserve(static_cast<std::size_t>(std::int64_t{highest} - lowest + 1));
    // A 64-bit counter can step past `highest` even when that is the largest 32-bit value, so the
    // loop ends.
    for (std::int64_t spread = lowest; spread <= highest; ++spread) {
        rows_.push_back(outcomesAtSpread(static_cast<std::int32_t>(spread)));
        for (const ThrowOutcome& outcome : rows_.back()) {
            // Both maxima start at 0, so a table whose throws only lower Coins or Spread reports 0
            // and not a negative gain.
            mostCoinsGained_ = std::max(mostCoinsGained_, outcome.coinsChange);
            mostSpreadGained_ =
                std::max<std::int32_t>(mostSpreadGained_, static_cast<std::int32_t>(outcome.spreadAfter - spread));
        }
    }
}

const std::vector<ThrowOutcome>& OutcomeTable::at(std::int32_t spread) const
{
    // Row 0 belongs to lowest_, which may be negative. The subtraction is done in 64 bits so that
    // distant Spreads give an index out of range and not a wrapped one.
    const std::int64_t index = std::int64_t{spread} - lowest_;
    if (index < 0 || index >= static_cast<std::int64_t>(rows_.size()))
        throw std::out_of_range("Spread outside the outcome table");
    return rows_[static_cast<std::size_t>(index)];
}

} // namespace tolmi::odds
