#pragma once

#include <cstdint>

namespace tolmi {

// The state of one game. Coins and NetLoss travel between throws as the texts of the coin field
// and the hidden net-loss field; Spread lives only here. Digit, Triple and Roll are written by
// every throw before they are read.
struct GameState {
    std::int32_t Coins = 0;   // the player's coins
    std::int32_t NetLoss = 0; // coins spent minus coins won; below 0 while the player is ahead
    std::int32_t Spread = 0;  // the width of the offset draw, before a throw's decrement
    std::int32_t Digit = 0;   // draw(9): picks the triple
    std::int32_t Triple = 0;  // 111 .. 888
    std::int32_t Roll = 0;    // the number shown: Triple + offset

    friend bool operator==(const GameState&, const GameState&) = default;
};

} // namespace tolmi
