#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// Console reporter that sums each benchmark's repetitions, so a program can print the ratio of
// two benchmarks measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::pair<double, double>> Totals; // seconds, iterations
    std::map<std::string, double> CpuTotals;                 // processor seconds

    // Seconds per iteration of the named benchmark; 0 when it did not run or failed.
    double SecondsPerIteration(const std::string& Name) const {
        const auto Found = Totals.find(Name);
        return Found == Totals.end() || Found->second.second == 0
                   ? 0
                   : Found->second.first / Found->second.second;
    }
    // Processor seconds per iteration (all threads of the program); 0 when it did not run.
    double CpuSecondsPerIteration(const std::string& Name) const {
        const auto Found = Totals.find(Name);
        return Found == Totals.end() || Found->second.second == 0
                   ? 0
                   : CpuTotals.at(Name) / Found->second.second;
    }
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Iteration && !R.error_occurred) {
                Totals[R.benchmark_name()].first += R.real_accumulated_time;
                Totals[R.benchmark_name()].second += static_cast<double>(R.iterations);
                CpuTotals[R.benchmark_name()] += R.cpu_accumulated_time;
            }
        ConsoleReporter::ReportRuns(Runs);
    }
};
