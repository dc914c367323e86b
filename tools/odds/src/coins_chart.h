#pragma once

#include "session.h"

#include <string>

namespace tolmi::odds {

// An SVG chart of the coins over the throws of one game: the mean, the median and the band
// that holds the middle 80% of games (10% to 90%), all exact, with the share of games still
// playing on a second axis. Games that have ended count their 0 coins.
std::string coinsChartSvg(const Session& session);

// Writes the chart to `path`; throws std::runtime_error when the file cannot be written.
void writeCoinsChart(const Session& session, const std::string& path);

} // namespace tolmi::odds
