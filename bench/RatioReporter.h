#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Console reporter that keeps each benchmark's time per iteration, so a program can print the
// ratio of two benchmarks measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Seconds;
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs)
            if (R.iterations > 0)
                Seconds[R.benchmark_name()] = R.real_accumulated_time / R.iterations;
        ConsoleReporter::ReportRuns(Runs);
    }
};
