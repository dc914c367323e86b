// tolmi-odds: the return to player of the Tolmi slot game, exact and simulated.

#include "coins_chart.h"
#include "cross_check.h"
#include "exact_figures.h"
#include "monte_carlo.h"
#include "options.h"
#include "replay.h"
#include "report.h"
#include "sheet_json.h"
#include "text_escapes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kStandardErrors = 4;
constexpr int kBadLineOrOutput = 2;

// Output that cannot be written is an error, not a quiet success: the last flush and the close
// of standard output are checked too, for the errors that only show there (a full disk). A
// reader that goes away (a broken pipe) ends the program by its signal, as a filter should.
bool outputWritten(int reason)
{
    const bool failedBefore = !std::cout;
    errno = 0;
    std::cout.flush();
    if (!failedBefore && !std::cout)
        reason = errno;
    bool written = static_cast<bool>(std::cout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        written = false;
        reason = reason != 0 ? reason : errno;
    }
    if (::close(STDOUT_FILENO) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (!written) {
        std::cerr << "tolmi-odds: cannot write the output";
        if (reason != 0)
            std::cerr << ": " << std::strerror(reason);
        std::cerr << '\n';
    }
    return written;
}

// Run with standard output closed, the first file the program opens would take its place and
// get the report mixed in: refuse at once.
bool outputOpen() { return ::fcntl(STDOUT_FILENO, F_GETFD) != -1; }

int run(const tolmi::odds::Options& options)
{
    using namespace tolmi::odds;
    bool allWell = true;
    SessionLimits limits;
    limits.endlessThrows = options.endlessThrows;
    // With --json the sheet is written at the end, as one document; the text goes out stake by stake.
    std::vector<StakeSheet> sheets;
    for (std::size_t k = 0; k < options.stakes.size(); ++k) {
        StakeSheet sheet;
        sheet.figures = analyseStake(options.stakes[k], options.returnThrows, limits);
        const ExactFigures& figures = sheet.figures;
        if (!options.json) {
            if (k == 0) {
                printWinChances(std::cout, figures);
                printLongRun(std::cout, figures.longRun);
            }
            printSession(std::cout, figures);
            if (!std::cout)
                return kBadLineOrOutput;
        }
        allWell = allWell && leftOutMass(figures) < kLeftOutLimit;

        if (!options.svgPath.empty()) {
            writeCoinsChart(figures.session, options.svgPath);
            sheet.chartPath = options.svgPath;
            if (!options.json)
                std::cout << "Chart of the coins over the throws written to " << options.svgPath << "\n\n";
        }
        if (options.simulate) {
            SimulatedSheet simulated;
            SimulationPlan& plan = simulated.plan;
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
            simulated.result = simulate(plan);
            simulated.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            simulated.rows = compare(figures, simulated.result, kStandardErrors);
            if (!options.json) {
                printComparisons(std::cout, simulated.rows, plan, simulated.result, simulated.seconds);
                if (!std::cout)
                    return kBadLineOrOutput;
            }
            for (const Comparison& row : simulated.rows)
                allWell = allWell && row.agrees();
            sheet.simulated = std::move(simulated);
        }
        if (options.json)
            sheets.push_back(std::move(sheet));
    }
    if (options.json)
        writeSheetJson(std::cout, sheets, allWell);
    return allWell ? 0 : 1;
}

int runAndWrite(const tolmi::odds::Options& options, std::string_view program)
{
    int status = 0;
    errno = 0;
    if (options.help)
        std::cout << tolmi::odds::usageText(program);
    else if (options.version)
        std::cout << tolmi::odds::versionText();
    else if (options.replay)
        tolmi::odds::writeReplay(std::cout, *options.replay);
    else if (options.findStart)
        status = tolmi::odds::writeFindStart(std::cout, std::cerr, *options.findStart);
    else
        status = run(options);
    // The reason of a write that failed on the way, before later calls overwrite it.
    const int reason = std::cout ? 0 : errno;
    return outputWritten(reason) ? status : kBadLineOrOutput;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view program = argc > 0 ? std::string_view(argv[0]) : std::string_view("tolmi-odds");
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const tolmi::odds::ParsedOptions parsed = tolmi::odds::parseOptions(arguments);
    if (!parsed.options) {
        // The error quotes what was given, which may hold control characters: shown escaped.
        std::cerr << "tolmi-odds: " << tolmi::odds::terminalText(parsed.error) << " (see " << program << " --help)\n";
        return kBadLineOrOutput;
    }
    if (!outputOpen()) {
        std::cerr << "tolmi-odds: standard output is closed\n";
        return kBadLineOrOutput;
    }
    try {
        return runAndWrite(*parsed.options, program);
    } catch (const std::exception& failure) {
        std::cerr << "tolmi-odds: " << tolmi::odds::terminalText(failure.what()) << '\n';
        return kBadLineOrOutput;
    }
}
