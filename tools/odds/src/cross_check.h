#pragma once

#include "exact_figures.h"
#include "monte_carlo.h"

#include <string>
#include <vector>

// The simulated figures set beside the exact ones, each with its interval.
namespace tolmi::odds {

struct Comparison {
    std::string figure;
    double exact = 0;
    double simulated = 0;
    double low = 0; // the interval around the simulated figure
    double high = 0;
    bool agrees() const { return exact >= low && exact <= high; }
};

// Means and ratios get +-z standard errors (chances with the exact chance's own binomial
// error, so a chance of 0 or 1 must be met exactly); quantiles get the order statistics whose
// ranks lie z standard errors either side.
std::vector<Comparison> compare(const ExactFigures& exact, const SimulationResult& simulated, double z);

} // namespace tolmi::odds
