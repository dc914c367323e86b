#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// What the machine pays, and which triple each draw of nine picks.
namespace tolmi {

struct PayRow {
    std::int32_t triple;      // the Roll that wins this row
    std::int32_t coinsWon;    // added to Coins, taken off NetLoss
    std::int32_t spreadBonus; // added to Spread
    std::string_view message; // the message line after the win (UTF-8)
};

inline constexpr std::array<PayRow, 8> kPayTable{{
    {111, 1, 5, "Ты выйграл 1 монету!"},
    {222, 2, 5, "Ты выйграл 2 монеты!"},
    {333, 5, 15, "Ты выйграл 5 монет!"},
    {444, 10, 20, "Ты выйграл 10 монет!"},
    {555, 15, 25, "Ты выйграл 15 монет!"},
    {666, 20, 30, "Ты выйграл 20 монет!"},
    {777, 30, 35, "Ты выйграл 30 монет!"},
    {888, 40, 40, "Ты выйграл 40 монет!"},
}};

inline constexpr std::string_view kNothingWonMessage = "Ты ничего не выйграл!";
inline constexpr std::string_view kNoCoinsMessage = "У вас нет монет!";

// Digit 0 .. 8 to its triple: 222 stands twice (for 1 and for 8), so it comes up twice as often.
inline constexpr std::array<std::int32_t, 9> kTripleForDigit{111, 222, 333, 444, 555, 666, 777, 888, 222};

// The triples are 111 times the row's place, from 1 to 8: a roll finds its row by one division.
inline constexpr std::int32_t kTripleStep = 111;
constexpr bool triplesStepEvenly()
{
    for (std::size_t i = 0; i < kPayTable.size(); ++i) {
        if (kPayTable[i].triple != kTripleStep * static_cast<std::int32_t>(i + 1))
            return false;
    }
    return true;
}
static_assert(triplesStepEvenly(), "payRowFor finds a row by its place: triple = 111 x place");

// The row whose triple equals `roll`, or nullptr when the roll wins nothing.
constexpr const PayRow* payRowFor(std::int32_t roll) noexcept
{
    if (roll < kTripleStep || roll > kTripleStep * static_cast<std::int32_t>(kPayTable.size()) ||
        roll % kTripleStep != 0)
        return nullptr;
    return &kPayTable[static_cast<std::size_t>(roll / kTripleStep - 1)];
}

} // namespace tolmi
