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

// The total chance that the analysis of a stake leaves out, and whether it keeps under 1e-9.
double leftOutMass(const ExactFigures& figures);
inline constexpr double kLeftOutLimit = 1e-9;

} // namespace tolmi::odds
