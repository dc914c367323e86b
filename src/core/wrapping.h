#pragma once

#include <cstdint>

// The game's counters are plain signed 32-bit integers that wrap around in two's complement.
// Signed overflow is undefined in C++, so every sum goes through unsigned arithmetic, whose
// conversion back to int32_t is modular since C++20.
namespace tolmi {

constexpr std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t wrappingSub(std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

} // namespace tolmi
