/*
 * Passes each report on to the console reporter and keeps one time per benchmark function on the
 * side. Finalize, called after the last run, compares those times with the goals, so a benchmark
 * left out by a filter is simply absent from the map and is printed as not measured.
 */
#include "goal_reporter.h"

#include <cstdio>

#include <unistd.h>

GoalReporter::GoalReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
{
}

void GoalReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        // With repetitions the single runs are skipped and only their median is kept; without them
        // the one run stands for itself.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        // The reported time is in the run's own unit, so 250 ns becomes 250 / 1e9 = 2.5e-7 s. The
        // key leaves out arguments, so a later run of the same function replaces the earlier one.
        if (median || single)
            secondsPerIteration_[run.run_name.function_name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
}

void GoalReporter::Finalize()
{
    ConsoleReporter::Finalize();
    const auto floor = secondsPerIteration_.find("TwoMersenneSteps");
    const auto coreThrow = secondsPerIteration_.find("CoreThrow");
    const auto click = secondsPerIteration_.find("WindowClick");
    std::FILE* out = stdout;
    std::fprintf(out, "\nGoals\n");
    if (floor != secondsPerIteration_.end() && coreThrow != secondsPerIteration_.end()) {
        const double ratio = coreThrow->second / floor->second;
        // The verdict uses the unrounded ratio: 2.0004 prints as 2.000x and still counts as
        // missed.
        std::fprintf(out, "  throw rules %.2f ns / floor %.2f ns = %.3fx (goal at most 2x): %s\n",
                     coreThrow->second * 1e9, floor->second * 1e9, ratio, ratio <= 2.0 ? "met" : "MISSED");
    } else {
        std::fprintf(out, "  throw rules against the floor: not measured in this run\n");
    }
    if (click != secondsPerIteration_.end()) {
        const double micros = click->second * 1e6;
        std::fprintf(out, "  one click %.2f us (goal under 50 us): %s", micros, micros < 50.0 ? "met" : "MISSED");
        if (floor != secondsPerIteration_.end())
            std::fprintf(out, "; %.0fx the floor", click->second / floor->second);
        if (coreThrow != secondsPerIteration_.end())
            std::fprintf(out, ", %.0fx the throw rules", click->second / coreThrow->second);
        std::fprintf(out, "\n");
    } else {
        std::fprintf(out, "  one click: not measured in this run\n");
    }
}
