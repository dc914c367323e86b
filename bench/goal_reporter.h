#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report, followed by the figures held against the speed goals: the throw rules at
// most twice the floor of two generator steps, and one click on the window under 50 µs. With
// repetitions the medians are used.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved report stays plain text.
    GoalReporter();

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::map<std::string, double> secondsPerIteration_; // by benchmark name
};
