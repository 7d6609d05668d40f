#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

// A reference and a contender run in turn in every iteration of a benchmark, so that on a busy
// machine both meet the same load; which goes first alternates. Each call is timed by the
// processor time of the whole process (all its threads), and the ratio is that of the medians.
class TPairedTimes {
public:
    template <typename TReference, typename TContender>
    void Run(benchmark::State& State, TReference&& Reference, TContender&& Contender) {
        bool ReferenceFirst = true;
        for (auto _ : State) {
            if (ReferenceFirst) {
                Time(Reference, ReferenceSeconds);
                Time(Contender, ContenderSeconds);
            } else {
                Time(Contender, ContenderSeconds);
                Time(Reference, ReferenceSeconds);
            }
            ReferenceFirst = !ReferenceFirst;
        }
    }

    bool Empty() const { return ReferenceSeconds.empty() || ContenderSeconds.empty(); }
    double Ratio() const {
        return Empty() ? 0 : Spread(ContenderSeconds).Median / Spread(ReferenceSeconds).Median;
    }

    // One line: both medians in milliseconds with their middle halves (how noisy the machine
    // was), the number of pairs and the ratio.
    void Print(const char* Label, const char* ContenderName, const char* ReferenceName,
               const char* Goal) const {
        if (Empty())
            return;
        const TSpread C = Spread(ContenderSeconds), R = Spread(ReferenceSeconds);
        std::printf("%s: %s %.2f ms (middle half %.2f - %.2f), %s %.2f ms (%.2f - %.2f), "
                    "%zu pairs: ratio %.2f%s\n",
                    Label, ContenderName, C.Median * 1e3, C.Low * 1e3, C.High * 1e3, ReferenceName,
                    R.Median * 1e3, R.Low * 1e3, R.High * 1e3, ContenderSeconds.size(),
                    C.Median / R.Median, Goal);
    }

    std::vector<double> ReferenceSeconds, ContenderSeconds;

private:
    struct TSpread {
        double Low, Median, High;
    };

    static TSpread Spread(std::vector<double> Seconds) {
        std::sort(Seconds.begin(), Seconds.end());
        const auto At = [&Seconds](double Part) {
            return Seconds[static_cast<std::size_t>(Part * double(Seconds.size() - 1) + 0.5)];
        };
        return {At(0.25), At(0.5), At(0.75)};
    }

    static double ProcessorSeconds() {
        timespec Now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
        return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
    }

    template <typename TWork> static void Time(TWork& Work, std::vector<double>& Into) {
        const double Start = ProcessorSeconds();
        Work();
        Into.push_back(ProcessorSeconds() - Start);
    }
};
