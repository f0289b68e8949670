// How the busy-session costs grow with the session: a full redraw of a page of N strokes (wall
// time, the pieces run on every core) and the join replay of N envelopes against the bare parse of
// the same texts (CPU time), at N = 1,000, 10,000 and 100,000. At the end the exponent of each,
// fitted over N (1 is linear), and the replay's ratio to the parse per N are printed.
// Every size runs one untimed warm-up and then the same fixed number of iterations, so that no size
// is measured cold against a warm mean of another. The cold first join, what a board that has just
// started pays, is measured apart: one fresh process per N (this program, started again with
// --cold-join=N) that replays the history once.
// WB_BENCH_SHORT=1 leaves out N = 100,000.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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

// Iterations timed at every size, after one untimed warm-up.
constexpr int kIterations = 3;

void BM_ScaleFullRedraw(benchmark::State& state) {
    bench::BenchPage board(static_cast<int>(state.range(0)));
    board.redrawAll();
    for (auto _ : state) {
        board.redrawAll();
        benchmark::DoNotOptimize(board.screen.target.constBits());
    }
}

void parseAll(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) benchmark::DoNotOptimize(ordered_json::parse(t));
}

void BM_ScaleBareParse(benchmark::State& state) {
    const auto& texts = bench::historyTexts(static_cast<int>(state.range(0)));
    parseAll(texts);
    for (auto _ : state) parseAll(texts);
}

// One join of the texts, limits-checked parsing included, as a joining board reads its history;
// the board is handed back to be released (untimed).
std::shared_ptr<FPageManager> joinOnce(const std::vector<std::string>& texts) {
    FSimpleLoader4Remote loader;
    std::vector<ordered_json> envelopes;
    envelopes.reserve(texts.size());
    for (const std::string& t : texts) {
        if (auto r = RecordText::parse(t)) envelopes.push_back(std::move(*r));
    }
    loader.loadDataFromServer(bench::historyStatus(), envelopes);
    benchmark::DoNotOptimize(loader.fPageManager->pages.size());
    return loader.fPageManager;
}

void useJoinCanvas() {
    auto& gdm = GlobalDataManager::instance();
    gdm.drawerWidth = 1600;
    gdm.drawerHeight = 900;
}

void BM_ScaleJoinReplay(benchmark::State& state) {
    useJoinCanvas();
    const auto& texts = bench::historyTexts(static_cast<int>(state.range(0)));
    joinOnce(texts)->release();
    for (auto _ : state) {
        const auto manager = joinOnce(texts);
        state.PauseTiming();
        manager->release();
        state.ResumeTiming();
    }
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// In a fresh process: the history's texts are made first (the library holds them before a join
// begins), then one join is timed on the thread that replays it; its CPU milliseconds are printed.
int coldJoin(int count) {
    useJoinCanvas();
    const auto& texts = bench::historyTexts(count);
    const double start = threadCpuSeconds();
    const auto manager = joinOnce(texts);
    const double spent = threadCpuSeconds() - start;
    std::printf("%.3f\n", spent * 1e3);
    manager->release();
    return 0;
}

// The cold first join at each size, each in a process of its own; milliseconds of CPU, or a
// negative number when the process failed.
std::map<int, double> coldJoins(const std::vector<int>& sizes) {
    std::map<int, double> out;
    for (const int n : sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--cold-join=%1").arg(n)});
        const bool ran =
            child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        bool read = false;
        const double ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&read);
        out[n] = ran && read ? ms : -1;
    }
    return out;
}

// The console report, then for every benchmark the exponent of its time over N.
class ScaleReporter : public benchmark::ConsoleReporter {
public:
    // The cold first joins, printed beside the warm replay.
    std::map<int, double> cold;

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
            const double slope = fitExponent(byN);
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
        if (!cold.empty()) {
            std::printf("\ncold first join, one fresh process per N (CPU of the replaying thread):\n");
            std::map<double, double> byN;
            for (const auto& [n, ms] : cold) {
                if (ms < 0) {
                    std::printf("N = %d: the process failed\n", n);
                    continue;
                }
                byN[n] = ms;
                const double warm = replay != medians.end() && replay->second.count(n) ? replay->second.at(n) * 1e3 : 0;
                std::printf("N = %d: %.1f ms", n, ms);
                if (warm > 0) std::printf(" (warm %.1f ms, cold / warm %.2f)", warm, ms / warm);
                std::printf("\n");
            }
            if (byN.size() >= 2) std::printf("cold first join exponent: %.2f\n", fitExponent(byN));
        }
    }

private:
    // The least-squares slope of log time over log N.
    static double fitExponent(const std::map<double, double>& byN) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& [n, t] : byN) {
            const double x = std::log(n), y = std::log(t);
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double k = static_cast<double>(byN.size());
        return (k * sxy - sx * sy) / (k * sxx - sx * sx);
    }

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
    constexpr std::string_view kColdJoin = "--cold-join=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kColdJoin.data(), kColdJoin.size()) == 0)
            return coldJoin(std::atoi(argv[i] + kColdJoin.size()));
    }
    std::vector<int> sizes{1000, 10000};
    if (!bench::shortRun()) sizes.push_back(100000);
    for (const int n : sizes) {
        benchmark::RegisterBenchmark("BM_ScaleFullRedraw", BM_ScaleFullRedraw)
            ->Arg(n)
            ->Iterations(kIterations)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const int n : sizes) {
        benchmark::RegisterBenchmark("BM_ScaleBareParse", BM_ScaleBareParse)
            ->Arg(n)
            ->Iterations(kIterations)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_ScaleJoinReplay", BM_ScaleJoinReplay)
            ->Arg(n)
            ->Iterations(kIterations)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    ScaleReporter reporter;
    // Each cold join runs in a process of its own, so when they run here is of no matter.
    reporter.cold = coldJoins(sizes);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
