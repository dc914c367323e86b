#pragma once

#include "cross_check.h"
#include "exact_figures.h"
#include "monte_carlo.h"

#include <ostream>
#include <vector>

// The text that tolmi-odds prints.
namespace tolmi::odds {

// Chance of a win over all widths, in bands of equal count of winning (digit, offset) pairs.
void printWinChances(std::ostream& out, const ExactFigures& figures);
void printLongRun(std::ostream& out, const LongRun& run);
void printSession(std::ostream& out, const ExactFigures& figures);
void printComparisons(std::ostream& out, const std::vector<Comparison>& rows, const SimulationPlan& plan,
                      const SimulationResult& result, double seconds);

// The widths of one sign (step 1 or -1) in bands of equal count of winning pairs; the last band
// is open-ended: past the widest winning offset nothing changes any more.
struct WidthBand {
    std::int32_t from = 0, to = 0;
    bool open = false;
    WinChance atFrom, atTo;
};
std::vector<WidthBand> widthBands(std::int32_t step);

// How far the built game's chance of a win (32-bit words mapped by (x * n) >> 32) lies from the
// rules' at the widths the figures list.
double builtGameDifference(const ExactFigures& figures);

// The long run's Spread in bands of ten, up to where less than 1e-7 is left: that rest, if any.
struct SpreadBand {
    std::int32_t from = 0, to = 0;
    double share = 0;
};
struct SpreadBands {
    std::vector<SpreadBand> bands;
    bool restShown = false;
    double rest = 0;
};
SpreadBands spreadBands(const LongRun& run);

// The total chance that the analysis of a stake leaves out, and whether it keeps under 1e-9.
double leftOutMass(const ExactFigures& figures);
inline constexpr double kLeftOutLimit = 1e-9;

} // namespace tolmi::odds
