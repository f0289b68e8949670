// A board joins a long history: a shown window in a session (the real port, dispatcher, loader,
// screen and painter) gets the history as the network library hands it over, from a thread of its
// own, and is timed until the whole page is on screen. Watched meanwhile: the longest single event
// the GUI thread handled (wall and CPU time), the longest single addGraphic (CPU time), the frames
// painted, and the process's peak resident memory against what it holds once the join is through.
#include <benchmark/benchmark.h>

#include <QTimer>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "graphic/f_graphic_manager.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "platform/port_registry.h"
#include "quor_api.h"
#include "support/bench_run.h"
#include "support/join_history.h"
#include "support/process_memory.h"
#include "support/shown_board.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::resetPeakMemory;
using bench::statusKb;

double heapMb() { return double(bench::heapBytes()) / (1024.0 * 1024.0); }

// Posts the history as one delivery: the status and every envelope.
void postWhole(const std::vector<std::string>& texts, const std::string& status) {
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    for (const std::string& t : texts) pointers.push_back(t.c_str());
    const MessageContentPair record{pointers.data(), int64_t(pointers.size()), status.c_str(), 0};
    PortRegistry::api()->post_bytes(bench::libraryPort(), reinterpret_cast<const uint8_t*>(&record),
                                    sizeof record);
}

void BM_BigJoin(benchmark::State& state) {
    const int count = int(state.range(0));
    // The library's own copy of what it read: built before the board's memory is measured, and kept.
    const std::vector<std::string>& texts = bench::historyTexts(count);
    const std::string status = bench::historyStatus().dump();
    auto* app = bench::TimedApplication::instance();
    for (auto _ : state) {
        GlobalDataManager::resetForTest();
        bench::ShownBoard board;
        auto& s = board.s;
        int frames = 0;
        const auto connection =
            QObject::connect(&s, &FWhiteBoardStatusState::framePainted, [&] { ++frames; });

        malloc_trim(0);
        const long rssBefore = statusKb("VmRSS:");
        const double heapBefore = heapMb();
        resetPeakMemory();
        app->resetWatch();
        app->watching = true;
        double longestAddMs = 0;
        FGraphicManager::longestAddMs = &longestAddMs;
        const auto start = Clock::now();
        const double cpuStart = bench::processCpuMs();
        std::thread library([&] { postWhole(texts, status); });
        library.join();
        const bool done = bench::pumpUntil(
            [&] {
                return !s.isJoiningHistory() && s.currentPage && s.currentPage->id == QLatin1String("p1") &&
                       board.idle();
            },
            600000);
        const double elapsedMs = bench::msSince(start);
        const double cpuMs = bench::processCpuMs() - cpuStart;
        app->watching = false;
        FGraphicManager::longestAddMs = nullptr;
        QObject::disconnect(connection);
        if (!done) {
            state.SkipWithError("the history never reached the screen");
            return;
        }
        state.SetIterationTime(elapsedMs / 1000.0);
        const double peakMb = double(statusKb("VmHWM:") - rssBefore) / 1024.0;
        const double afterMb = double(statusKb("VmRSS:") - rssBefore) / 1024.0;
        const double heldMb = heapMb() - heapBefore;
        state.counters["join_ms"] = elapsedMs;
        state.counters["join_cpu_ms"] = cpuMs;
        state.counters["longest_event_ms"] = app->longestEventMs;
        state.counters["longest_event_cpu_ms"] = app->longestEventCpuMs;
        // The longest single filing of a graphic (thread CPU time): a page's containers growing.
        state.counters["longest_add_graphic_cpu_ms"] = longestAddMs;
        state.counters["frames"] = frames;
        state.SetLabel(("longest: " + app->longestEventWhat).toStdString());
        state.counters["strokes"] = board.strokes();
        state.counters["peak_rss_mb"] = peakMb;
        state.counters["after_rss_mb"] = afterMb;
        state.counters["held_heap_mb"] = heldMb;
        state.counters["peak_to_held"] = heldMb > 0 ? peakMb / heldMb : 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::TimedApplication application(argc, argv);
    // Every envelope is logged; writing that out would be most of what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // A short run (CI) joins 2,000 strokes instead of 100,000.
    const int size = bench::shortRun() ? 2000 : 100000;
    benchmark::RegisterBenchmark("BM_BigJoin", BM_BigJoin)
        ->Arg(size)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
