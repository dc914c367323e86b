#pragma once

#include <cstdint>
#include <vector>

// What one throw can do, learnt from the game's own draw and throw: every (digit, offset) pair
// that wins, and one that loses, is played through the core's throwOnce, and the pairs are
// weighted as the rules weigh them (each digit 1 in 9, each offset of a width 1 in its count).
namespace tolmi::odds {

// The offsets that the game's draw(width) can give: lowest and highest, every one between.
struct DrawRange {
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    std::int64_t count() const { return std::int64_t{highest} - lowest + 1; }
    bool holds(std::int64_t offset) const { return offset >= lowest && offset <= highest; }
};
DrawRange drawRange(std::int32_t width);

// The smallest 32-bit word for which the game's draw(width) gives `offset` (one of drawRange).
std::uint32_t wordFor(std::int32_t width, std::int32_t offset);

// How many of the 2^32 words the game's draw(width) maps onto `offset`: the weight that the
// built game gives the offset, against the 2^32 / count of the rules.
std::uint64_t wordsFor(std::int32_t width, std::int32_t offset);

// The width of the offset draw in a throw that starts at `spread`, and back.
std::int32_t widthAtSpread(std::int32_t spread);
std::int32_t spreadForWidth(std::int32_t width);

// One way a throw from a given Spread ends. Outcomes with the same effect are merged; `pairs`
// counts the (digit, offset) pairs behind it out of `allPairs` (9 times the width's count).
struct ThrowOutcome {
    std::int64_t pairs = 0;
    std::int64_t allPairs = 1;
    std::int32_t coinsChange = 0; // Coins after the throw minus before
    std::int32_t spreadAfter = 0;
    std::int32_t coinsWon = 0;   // 0 when the throw wins nothing
    std::int32_t coinsSpent = 0; // what the throw costs
    std::int32_t payRow = -1;    // the row of kPayTable that the throw wins by, -1 for none
    double chance() const { return static_cast<double>(pairs) / static_cast<double>(allPairs); }
};
std::vector<ThrowOutcome> outcomesAtSpread(std::int32_t spread);

// The chance of a win at an offset width, crossing wins included, as a fraction.
struct WinChance {
    std::int64_t winningPairs = 0;
    std::int64_t allPairs = 1;
    double value() const { return static_cast<double>(winningPairs) / static_cast<double>(allPairs); }
};
WinChance winChanceAtWidth(std::int32_t width);

// The same chance in the game as built, whose draws map 32-bit words by (x * n) >> 32: each
// digit and each offset counted by the words that give it, not 1 in 9 and 1 in |width|.
double builtWinChanceAtWidth(std::int32_t width);

// The outcomes of every Spread from `lowest` to `highest`, worked out once.
class OutcomeTable {
public:
    OutcomeTable(std::int32_t lowest, std::int32_t highest);
    std::int32_t lowest() const { return lowest_; }
    std::int32_t highest() const { return lowest_ + static_cast<std::int32_t>(rows_.size()) - 1; }
    const std::vector<ThrowOutcome>& at(std::int32_t spread) const;
    // The largest rise of Coins and of Spread in any one throw of the table.
    std::int32_t mostCoinsGained() const { return mostCoinsGained_; }
    std::int32_t mostSpreadGained() const { return mostSpreadGained_; }

private:
    std::int32_t lowest_;
    std::vector<std::vector<ThrowOutcome>> rows_;
    std::int32_t mostCoinsGained_ = 0;
    std::int32_t mostSpreadGained_ = 0;
};

} // namespace tolmi::odds
