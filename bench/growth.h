// Growth and ratio lines for a benchmark program: the console report as
// usual, then for each benchmark run over sizes a decade apart the exponent
// of the least-squares fit of log(time) on log(size), and for each declared
// pair the measured time beside its reference's at every common size.
//
// A program that includes this defines its own main with GROWTH_MAIN(pairs),
// pairs being {"BM_Measured", "BM_Reference"} rows.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace growth {

struct Pair {
    const char* measured;
    const char* reference;
};

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
            const std::string& args = r.run_name.args;
            if (args.empty()) continue;
            const double n = std::atof(args.c_str());
            if (n <= 0) continue;
            Sample& s = m_samples[r.run_name.function_name][n];
            s.seconds += r.real_accumulated_time / static_cast<double>(r.iterations);
            ++s.runs;
        }
    }

    // The fitted exponent of each benchmark and the ratio of each pair.
    void summary(const std::vector<Pair>& pairs) const {
        std::printf("\n%-40s %s\n", "growth", "fitted exponent (sizes)");
        for (const auto& [name, bySize] : m_samples) {
            if (bySize.size() < 2) continue;
            std::vector<std::pair<double, double>> points;
            std::string sizes;
            for (const auto& [n, s] : bySize) {
                points.emplace_back(std::log(n), std::log(s.mean()));
                sizes += (sizes.empty() ? "" : " / ") + trimmed(n);
            }
            std::printf("%-40s %.2f (%s)\n", name.c_str(), slope(points), sizes.c_str());
        }
        if (pairs.empty()) return;
        std::printf("\n%-40s %s\n", "ratio", "measured / reference at each size");
        for (const Pair& p : pairs) {
            auto m = m_samples.find(p.measured);
            auto r = m_samples.find(p.reference);
            if (m == m_samples.end() || r == m_samples.end()) continue;
            std::string line;
            for (const auto& [n, s] : m->second) {
                auto ref = r->second.find(n);
                if (ref == r->second.end() || ref->second.mean() <= 0) continue;
                char cell[64];
                std::snprintf(cell, sizeof cell, "%s%s: %.2f", line.empty() ? "" : ", ", trimmed(n).c_str(),
                              s.mean() / ref->second.mean());
                line += cell;
            }
            const std::string label = std::string(p.measured) + " / " + p.reference;
            std::printf("%-40s %s\n", label.c_str(), line.c_str());
        }
    }

private:
    struct Sample {
        double seconds = 0;
        int runs = 0;
        double mean() const { return runs ? seconds / runs : 0; }
    };

    static std::string trimmed(double n) {
        char b[32];
        std::snprintf(b, sizeof b, "%.0f", n);
        return b;
    }

    static double slope(const std::vector<std::pair<double, double>>& p) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& [x, y] : p) {
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double k = static_cast<double>(p.size());
        const double d = k * sxx - sx * sx;
        return d == 0 ? 0 : (k * sxy - sx * sy) / d;
    }

    std::map<std::string, std::map<double, Sample>> m_samples;
};

inline int run(int argc, char** argv, const std::vector<Pair>& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summary(pairs);
    benchmark::Shutdown();
    return 0;
}

}  // namespace growth

#define GROWTH_MAIN(...) \
    int main(int argc, char** argv) { return growth::run(argc, argv, __VA_ARGS__); }
