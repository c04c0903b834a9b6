// A console reporter that keeps every case's real time per iteration, in
// nanoseconds, so a benchmark program can print its ratios to a baseline
// measured in the same run.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class Ratios : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    std::vector<std::string> order;  // names in the order they ran

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            std::string n = r.benchmark_name();
            if (!r.report_label.empty()) n += " (" + r.report_label + ")";
            if (!ns.count(n)) order.push_back(n);
            ns[n] = r.GetAdjustedRealTime() * tons(r.time_unit);
        }
    }

    // The time of the first case whose name begins with prefix (0: none).
    double of(const std::string& prefix) const {
        for (const auto& [n, t] : ns)
            if (n.compare(0, prefix.size(), prefix) == 0) return t;
        return 0.0;
    }
    // The ratio of case a to case b, by the beginnings of their names.
    double ratio(const std::string& a, const std::string& b) const { return of(b) > 0 ? of(a) / of(b) : 0.0; }

    // Every case but the baseline as a ratio to it, under a title line.
    void print(const std::string& baseline, const char* title) const {
        auto b = ns.find(baseline);
        if (b == ns.end() || b->second <= 0) return;
        std::printf("\n%s\n", title);
        for (const auto& n : order)
            if (n != baseline) std::printf("  %-36s %7.2fx\n", n.c_str(), ns.at(n) / b->second);
    }

private:
    static double tons(benchmark::TimeUnit u) {
        switch (u) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1.0;
        }
    }
};
