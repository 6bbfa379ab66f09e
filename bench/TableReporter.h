// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A Google Benchmark reporter for tools/bench.sh: it collects the time of every repetition of
// every benchmark, so a program can print table rows with the median and the range, and
// compare two benchmarks measured in the same run.
//
// A program using it takes "--table" before the usual benchmark flags: without it the usual
// console output is printed instead.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class TableReporter : public benchmark::BenchmarkReporter {
    // A run that stopped with an error, or that the benchmark skipped: Google Benchmark 1.8
    // replaced the flag error_occurred by the reason skipped.
    template <typename R>
    static bool skipped(const R& run)
    {
        if constexpr (requires { run.skipped; })
            return static_cast<bool>(run.skipped);
        else
            return run.error_occurred;
    }

public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || skipped(run))
                continue;
            std::string name = run.benchmark_name();
            const auto repeats = name.find("/repeats:");
            if (repeats != std::string::npos)
                name.erase(repeats);
            seconds[name].push_back(run.GetAdjustedRealTime() /
                                    benchmark::GetTimeUnitMultiplier(run.time_unit));
        }
    }

    struct Figure {
        double median = NAN, min = NAN, max = NAN;
        std::size_t count = 0;
    };

    Figure figure(const std::string& name) const
    {
        Figure f;
        const auto it = seconds.find(name);
        if (it == seconds.end() || it->second.empty())
            return f;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        f.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        f.min = v.front();
        f.max = v.back();
        f.count = n;
        return f;
    }

    // "12.3 µs (12.1–12.9, n=10)", in the unit that suits the median.
    static std::string text(const Figure& f)
    {
        if (f.count == 0)
            return "-";
        double scale = 1e9;
        const char* unit = "ns";
        if (f.median >= 1e-3) {
            scale = 1e3;
            unit = "ms";
        } else if (f.median >= 1e-6) {
            scale = 1e6;
            unit = "µs";
        }
        char out[96];
        std::snprintf(out, sizeof out, "%.3g %s (%.3g–%.3g, n=%zu)", f.median * scale, unit,
                      f.min * scale, f.max * scale, f.count);
        return out;
    }

    // | measure | game | reference | ratio | target |
    void row(const std::string& measure, const std::string& name, const std::string& reference,
             const std::string& target) const
    {
        const Figure game = figure(name);
        std::string ref = "-", ratio = "-";
        if (!reference.empty()) {
            const Figure r = figure(reference);
            ref = text(r);
            char out[32];
            std::snprintf(out, sizeof out, "%.2f×", game.median / r.median);
            ratio = out;
        }
        std::printf("| %s | %s | %s | %s | %s |\n", measure.c_str(), text(game).c_str(),
                    ref.c_str(), ratio.c_str(), target.c_str());
    }

private:
    std::map<std::string, std::vector<double>> seconds;
};

// Removes "--table" from the arguments; true when it was there.
inline bool takeTableFlag(int& argc, char** argv)
{
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table") == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return found;
}
