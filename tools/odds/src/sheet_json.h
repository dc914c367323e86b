#pragma once

#include "cross_check.h"
#include "exact_figures.h"
#include "monte_carlo.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The odds sheet as one JSON document, for an auditor's script: every figure of the text sheet,
// each number with all the digits that tell it apart (17 significant digits for a double).
namespace tolmi::odds {

struct SimulatedSheet {
    SimulationPlan plan;
    SimulationResult result;
    double seconds = 0;
    std::vector<Comparison> rows;
};

struct StakeSheet {
    ExactFigures figures;
    std::string chartPath; // the SVG chart written for the stake; empty: none
    std::optional<SimulatedSheet> simulated;
};

// The win chances and the long run come from the first stake: they are the same for every one.
// `allWell` is what the exit status says (0).
void writeSheetJson(std::ostream& out, const std::vector<StakeSheet>& stakes, bool allWell);

} // namespace tolmi::odds
