#pragma once

#include "exact_figures.h"
#include "monte_carlo.h"

#include <cstdint>
#include <string>
#include <vector>

// The simulated figures set beside the exact ones, each with its interval.
namespace tolmi::odds {

struct Comparison {
    std::string figure;
    double exact = 0;
    double simulated = 0;
    double low = 0; // the interval around the simulated figure; infinite where it is open
    double high = 0;
    bool judged = true; // false: too few samples for an honest interval, so none is given
    bool agrees() const { return !judged || (exact >= low && exact <= high); }
};

// Every interval holds the true figure with at least the confidence of +-z standard errors,
// at any number of games: chances get exact (Clopper-Pearson) bounds, quantiles the order
// statistics that bound them (open on a side where the games are too few), and means and
// ratios +-z standard errors, judged only from kFewestForMean samples on (for the long run:
// every one of its chains at least kFewestLongRunThrows throws long).
inline constexpr double kFewestForMean = 100;
inline constexpr std::uint64_t kFewestLongRunThrows = 1000;
std::vector<Comparison> compare(const ExactFigures& exact, const SimulationResult& simulated, double z);

} // namespace tolmi::odds
