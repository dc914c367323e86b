#include "random_source.h"

namespace tolmi {
std::uint32_t wordForDraw(std::int32_t result, std::int32_t n) noexcept
{
    // drawnFrom maps the word to k = (x * width) >> 32 and gives k, or -1 - k for a negative n;
    // the smallest word x with x * width >= k * 2^32 is the one wanted. Both fit 64 bits: width
    // is at most 2^31 and k below it.
    const std::int64_t width = n < 0 ? -std::int64_t{n} : std::int64_t{n};
    const std::int64_t k = n < 0 ? -1 - std::int64_t{result} : std::int64_t{result};
    if (width <= 1 || k <= 0)
        return 0;
    const std::uint64_t target = static_cast<std::uint64_t>(k) << 32;
    const auto divisor = static_cast<std::uint64_t>(width);
    return static_cast<std::uint32_t>((target + divisor - 1) / divisor);
}

std::uint32_t millisecondOfUtcDay(std::chrono::system_clock::time_point now) noexcept
{
    using namespace std::chrono;
    const auto sinceMidnight = floor<milliseconds>(now) - floor<days>(now);
    return static_cast<std::uint32_t>(sinceMidnight.count());
}

} // namespace tolmi
