#pragma once

#include <cstdint>

// How a stake in roubles opens a game.
namespace tolmi {

inline constexpr std::int32_t kRoublesPerCoin = 5;
inline constexpr std::int32_t kMostCoinsAtOpening = 50;

// The stake divided by 5 and rounded to the nearest coin, then capped at 50. There is no lower
// bound: a stake of 2 roubles or less opens with no coins or fewer.
std::int32_t coinsForStake(std::int32_t stake) noexcept;

// The starting Spread for a coin count of at most 50; a count of 0 or less leaves `current`.
std::int32_t startingSpread(std::int32_t coins, std::int32_t current) noexcept;

} // namespace tolmi
