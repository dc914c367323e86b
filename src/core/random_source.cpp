#include "random_source.h"

namespace tolmi {
std::uint32_t wordForDraw(std::int32_t result, std::int32_t n) noexcept
{
    if (n <= 1 || result <= 0)
        return 0;
    // Smallest word x with x * n >= result * 2^32.
    const std::uint64_t target = static_cast<std::uint64_t>(result) << 32;
    const auto width = static_cast<std::uint64_t>(n);
    return static_cast<std::uint32_t>((target + width - 1) / width);
}

std::uint32_t millisecondOfUtcDay(std::chrono::system_clock::time_point now) noexcept
{
    using namespace std::chrono;
    const auto sinceMidnight = floor<milliseconds>(now) - floor<days>(now);
    return static_cast<std::uint32_t>(sinceMidnight.count());
}

} // namespace tolmi
