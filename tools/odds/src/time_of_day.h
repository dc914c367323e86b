#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A UTC time of day to the millisecond: the seed that a game started at that moment gets.
namespace tolmi::odds {

inline constexpr std::uint32_t kMillisecondsPerDay = 86'400'000;

struct ParsedTime {
    std::optional<std::uint32_t> millisecond; // empty when the text is no time of day
    std::string error;                        // why not
};

// "H:MM:SS", "HH:MM:SS" or either with "." and one to three digits of the second, or the
// millisecond of the day as a plain number from 0 to 86399999.
ParsedTime parseTimeOfDay(std::string_view text);

// "HH:MM:SS.mmm".
std::string formatTimeOfDay(std::uint32_t millisecond);

} // namespace tolmi::odds
