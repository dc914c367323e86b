// tolmi-odds: the return to player of the Tolmi slot game, exact and simulated.

#include "coins_chart.h"
#include "cross_check.h"
#include "exact_figures.h"
#include "monte_carlo.h"
#include "options.h"
#include "report.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

constexpr double kStandardErrors = 4;

int run(const tolmi::odds::Options& options)
{
    using namespace tolmi::odds;
    bool allWell = true;
    SessionLimits limits;
    limits.endlessThrows = options.endlessThrows;
    for (std::size_t k = 0; k < options.stakes.size(); ++k) {
        const ExactFigures figures = analyseStake(options.stakes[k], options.returnThrows, limits);
        if (k == 0) {
            printWinChances(std::cout, figures);
            printLongRun(std::cout, figures.longRun);
        }
        printSession(std::cout, figures);
        allWell = allWell && leftOutMass(figures) < kLeftOutLimit;

        if (!options.svgPath.empty()) {
            writeCoinsChart(figures.session, options.svgPath);
            std::cout << "Chart of the coins over the throws written to " << options.svgPath << "\n\n";
        }
        if (options.simulate) {
            SimulationPlan plan;
            plan.stake = options.stakes[k];
            plan.games = options.games;
            // The widths and the long run are the same for every stake: played with the first.
            plan.longRunThrows = k == 0 ? 20 * options.games : 0;
            plan.throwsPerWidth = options.games;
            if (k == 0)
                plan.widths = checkedWidths();
            plan.returnThrows = options.returnThrows;
            plan.endlessThrows = options.endlessThrows;
            plan.seed = options.seed;
            plan.threads = options.threads;
            const auto started = std::chrono::steady_clock::now();
            const SimulationResult result = simulate(plan);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const std::vector<Comparison> rows = compare(figures, result, kStandardErrors);
            printComparisons(std::cout, rows, plan, result, seconds);
            for (const Comparison& row : rows)
                allWell = allWell && row.agrees();
        }
    }
    std::cout.flush();
    return allWell ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view program = argc > 0 ? std::string_view(argv[0]) : std::string_view("tolmi-odds");
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const tolmi::odds::ParsedOptions parsed = tolmi::odds::parseOptions(arguments);
    if (!parsed.options) {
        std::cerr << "tolmi-odds: " << parsed.error << "\nTry '" << program << " --help'.\n";
        return 2;
    }
    if (parsed.options->help) {
        std::cout << tolmi::odds::usageText(program);
        return 0;
    }
    try {
        return run(*parsed.options);
    } catch (const std::exception& failure) {
        std::cerr << "tolmi-odds: " << failure.what() << '\n';
        return 2;
    }
}
