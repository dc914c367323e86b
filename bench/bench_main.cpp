// Runs the benchmarks inside one Qt application, which the window benchmarks need. Benchmark
// flags work as usual (--benchmark_filter, --benchmark_repetitions, --benchmark_out ...). The
// exit status is 0 whatever the figures: a benchmark reports, it does not pass or fail; the
// figures against their floors and goals are bench/run_bench.py's table.

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApplication(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
