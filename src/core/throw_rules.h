#pragma once

#include "game_state.h"
#include "random_source.h"

#include <string_view>

// The rules of one throw on the integers of the game. The window reads Coins and NetLoss from
// its fields, runs these steps in order and writes the texts back between them.
namespace tolmi {

// The coin that the throw costs: NetLoss up by one, Coins down by one, from the values read.
std::int32_t netLossAfterPaying(std::int32_t netLossRead) noexcept;
std::int32_t coinsAfterPaying(std::int32_t coinsRead) noexcept;

// Draws the triple, narrows Spread by one and draws the offset over the narrowed width:
// Digit, Triple, Spread and Roll. Exactly two draws, digit first.
void rollDice(GameState& game, RandomSource& source);

// Pays by the row that Roll equals (crossing wins included) and keeps Spread at 1 or more when
// it lands on 0. Returns the outcome's message.
std::string_view payOut(GameState& game) noexcept;

// Whether the throw used up the last coin, which ends the game.
constexpr bool outOfCoins(const GameState& game) noexcept { return game.Coins == 0; }

// A whole throw on integers, from the game's own Coins and NetLoss: for tools and benchmarks
// that play without a window. Returns the message that the window would show.
std::string_view throwOnce(GameState& game, RandomSource& source);

} // namespace tolmi
