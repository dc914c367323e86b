#pragma once

#include "long_run.h"
#include "session.h"
#include "throw_outcomes.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tolmi::odds {

// Everything the exact analysis says about one stake.
struct ExactFigures {
    std::vector<std::pair<std::int32_t, WinChance>> winAtWidth;
    LongRun longRun;
    Session session;
    std::vector<std::size_t> returnThrows;
    double seconds = 0; // how long the analysis took
};

// The widths whose chance of a win the report lists and the cross-check plays.
std::vector<std::int32_t> checkedWidths();

// The long-run Spread cap: far enough that the mass above it stays under 1e-15.
inline constexpr std::int32_t kLongRunSpreadCap = 600;

ExactFigures analyseStake(std::int32_t stake, std::vector<std::size_t> returnThrows, const SessionLimits& limits);

} // namespace tolmi::odds
