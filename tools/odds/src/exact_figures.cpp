#include "exact_figures.h"

#include <chrono>

namespace tolmi::odds {

std::vector<std::int32_t> checkedWidths()
{
    // Both ends of every band of crossing wins, a few widths inside, and negative widths as a
    // game opened without coins draws them.
    return {1, 2, 3, 10, 110, 111, 112, 222, 223, 333, 334, 777, 778, 1000, 0, -1, -110, -111, -112, -222, -223};
}

ExactFigures analyseStake(std::int32_t stake, std::vector<std::size_t> returnThrows, const SessionLimits& limits)
{
    const auto started = std::chrono::steady_clock::now();
    ExactFigures figures;
    for (const std::int32_t width : checkedWidths())
        figures.winAtWidth.emplace_back(width, winChanceAtWidth(width));
    figures.longRun = longRunOfSpread(kLongRunSpreadCap);
    figures.session = analyseSession(stake, limits);
    figures.returnThrows = std::move(returnThrows);
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return figures;
}

} // namespace tolmi::odds
