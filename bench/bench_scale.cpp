// How the busy-session costs grow with the session: a full redraw of a page of N strokes (wall
// time, the pieces run on every core) and the join replay of N envelopes against the bare parse of
// the same texts (CPU time), at N = 1,000, 10,000 and 100,000. At the end the exponent of each,
// fitted over N (1 is linear), and the replay's ratio to the parse per N are printed.
// WB_BENCH_SHORT=1 leaves out N = 100,000.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page_manager.h"
#include "parser/f_simple_loader4_remote.h"
#include "platform/record_text.h"
#include "support/bench_page.h"
#include "support/bench_run.h"
#include "support/join_history.h"

namespace {

void BM_ScaleFullRedraw(benchmark::State& state) {
    bench::BenchPage board(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        board.redrawAll();
        benchmark::DoNotOptimize(board.screen.target.constBits());
    }
}

void BM_ScaleBareParse(benchmark::State& state) {
    const auto& texts = bench::historyTexts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const std::string& t : texts) benchmark::DoNotOptimize(ordered_json::parse(t));
    }
}

// Limits-checked parsing included, as a joining board reads its history.
void BM_ScaleJoinReplay(benchmark::State& state) {
    auto& gdm = GlobalDataManager::instance();
    gdm.drawerWidth = 1600;
    gdm.drawerHeight = 900;
    const auto& texts = bench::historyTexts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FSimpleLoader4Remote loader;
        std::vector<ordered_json> envelopes;
        envelopes.reserve(texts.size());
        for (const std::string& t : texts) {
            if (auto r = RecordText::parse(t)) envelopes.push_back(std::move(*r));
        }
        loader.loadDataFromServer(bench::historyStatus(), envelopes);
        benchmark::DoNotOptimize(loader.fPageManager->pages.size());
        state.PauseTiming();
        loader.fPageManager->release();
        envelopes.clear();
        state.ResumeTiming();
    }
}

// The console report, then for every benchmark the exponent of its time over N.
class ScaleReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const bool wall = run.run_name.time_type.find("real") != std::string::npos;
            const double seconds =
                (wall ? run.real_accumulated_time : run.cpu_accumulated_time) /
                static_cast<double>(std::max<benchmark::IterationCount>(1, run.iterations));
            times[run.run_name.function_name][std::stod(run.run_name.args)].push_back(seconds);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::map<std::string, std::map<double, double>> medians;
        for (auto& [name, byN] : times) {
            for (auto& [n, list] : byN) {
                std::sort(list.begin(), list.end());
                medians[name][n] = list[list.size() / 2];
            }
        }
        std::printf("\n%-22s %s\n", "benchmark", "exponent of the time over N (1: linear), from N = ...");
        for (const auto& [name, byN] : medians) {
            if (byN.size() < 2) continue;
            double sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (const auto& [n, t] : byN) {
                const double x = std::log(n), y = std::log(t);
                sx += x;
                sy += y;
                sxx += x * x;
                sxy += x * y;
            }
            const double k = static_cast<double>(byN.size());
            const double slope = (k * sxy - sx * sy) / (k * sxx - sx * sx);
            std::printf("%-22s %.2f  (", name.c_str(), slope);
            const char* sep = "";
            for (auto it = std::next(byN.begin()); it != byN.end(); ++it) {
                const auto prev = std::prev(it);
                std::printf("%s%.0f -> %.0f: %.2f", sep, prev->first, it->first,
                            std::log(it->second / prev->second) / std::log(it->first / prev->first));
                sep = ", ";
            }
            std::printf(")\n");
        }
        const auto replay = medians.find("BM_ScaleJoinReplay");
        const auto parse = medians.find("BM_ScaleBareParse");
        if (replay != medians.end() && parse != medians.end()) {
            for (const auto& [n, t] : replay->second) {
                const auto p = parse->second.find(n);
                if (p != parse->second.end() && p->second > 0) {
                    std::printf("join replay / bare parse at N = %.0f: %.2f (%.1f ms / %.1f ms)\n", n,
                                t / p->second, t * 1e3, p->second * 1e3);
                }
            }
        }
    }

private:
    std::map<std::string, std::map<double, std::vector<double>>> times;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The painter logs every frame; writing that out would be most of what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    FActionType::initialize();
    FGraphicType::initialize();
    GlobalDataManager::instance().currentUserInfo = FUserInfo::create("1001", FRoleType::owner, "Ann");
    std::vector<int> sizes{1000, 10000};
    if (!bench::shortRun()) sizes.push_back(100000);
    for (const int n : sizes) {
        benchmark::RegisterBenchmark("BM_ScaleFullRedraw", BM_ScaleFullRedraw)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const int n : sizes) {
        benchmark::RegisterBenchmark("BM_ScaleBareParse", BM_ScaleBareParse)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_ScaleJoinReplay", BM_ScaleJoinReplay)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    ScaleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
