#include "opening.h"

#include <algorithm>

namespace tolmi {

std::int32_t coinsForStake(std::int32_t stake) noexcept
{
    // stake / 5 never ends in .5, so rounding to nearest is exact in integers. 64 bits keep
    // -2147483648 and 2147483647 from overflowing on the way.
    const std::int64_t wide = stake;
    const std::int64_t half = kRoublesPerCoin / 2;
    const std::int64_t rounded = wide >= 0 ? (wide + half) / kRoublesPerCoin : -((-wide + half) / kRoublesPerCoin);
    return static_cast<std::int32_t>(std::min<std::int64_t>(rounded, kMostCoinsAtOpening));
}

std::int32_t startingSpread(std::int32_t coins, std::int32_t current) noexcept
{
    struct Tier {
        std::int32_t above;
        std::int32_t spread;
    };
    static constexpr Tier kTiers[] = {{45, 50}, {35, 40}, {25, 30}, {15, 25}, {0, 15}};
    for (const Tier& tier : kTiers) {
        if (coins > tier.above)
            return tier.spread;
    }
    return current;
}

} // namespace tolmi
