// Runs the benchmarks inside one offscreen Qt application, which the window benchmark needs,
// and ends with the figures against the speed goals. Benchmark flags work as usual
// (--benchmark_filter, --benchmark_repetitions ...). The exit status is 0 whatever the figures:
// a benchmark reports, it does not pass or fail.

#include "goal_reporter.h"

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApplication(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
