#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command line of tolmi-odds.
namespace tolmi::odds {

inline constexpr std::size_t kMostEndlessThrows = 3000; // a tenth of a second or so
inline constexpr std::size_t kMostThrows = 1'000'000;

// One game replayed from the millisecond of the UTC day at which it started.
struct ReplayRequest {
    std::uint32_t millisecond = 0;
    std::string stakeText = "100";     // as typed into the stake prompt
    std::optional<std::size_t> throws; // empty: until the game ends
    bool json = false;
};

// The start moments of the UTC day whose game shows the rolls a player saw.
struct FindStartRequest {
    std::vector<std::int32_t> rolls;   // in the order of the throws, at least one
    std::string stakeText = "100";     // as typed into the stake prompt
    std::uint32_t first = 0;           // the moments searched: from this millisecond of the day
    std::uint32_t count = 86'400'000;  // on, this many (past midnight to 00:00:00.000)
    std::optional<std::size_t> throws; // the replay of a single fit: empty, until the game ends
    bool json = false;
    unsigned threads = 0; // 0: one per core
};

struct Options {
    std::vector<std::int32_t> stakes;      // roubles; 100 when none is given
    std::vector<std::size_t> returnThrows; // 10, 100 and 1000 when none is given
    bool simulate = false;
    std::uint64_t games = 1'000'000;
    std::uint32_t seed = 1;
    unsigned threads = 0; // 0: one per core
    std::string svgPath;  // empty: no chart
    std::size_t endlessThrows = 1000;
    std::optional<ReplayRequest> replay;       // set: replay one game instead of working out the odds
    std::optional<FindStartRequest> findStart; // set: find when a game started instead
    bool json = false;                         // the sheet as one JSON document
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options; // empty when the command line is wrong
    std::string error;              // what is wrong with it, on one line
};

// Stakes are read by the game's own integer text conversion, so they mean what the same text
// typed into the stake prompt would: "100", "+100", "$64" and "0x64" all give 100 roubles.
// Options take their value as the next argument or after "=" (--stake=250).
ParsedOptions parseOptions(const std::vector<std::string_view>& arguments);

std::string usageText(std::string_view program);
std::string versionText();

} // namespace tolmi::odds
