// A peer's burst of live strokes: 5,000 stroke envelopes posted through the board's receive port
// from another thread, as the network library posts them, into a shown window (the real port,
// dispatcher, loader, drawers, redraw queue and frame pacing) until the last one is on screen.
// Its cost per envelope (wall and process CPU time) is set against the join replay of the same
// texts in the same run, and the frames are watched while the burst is applied: the longest gap
// between two painted frames and the longest single event the GUI thread handled (wall time, and
// CPU time, which a loaded machine does not stretch).
#include <benchmark/benchmark.h>

#include <QSet>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "action/f_action_manager.h"
#include "action/f_user_action_queue.h"
#include "graphic/f_graphic_manager.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "parser/f_simple_loader4_remote.h"
#include "platform/port_registry.h"
#include "platform/record_text.h"
#include "support/join_history.h"
#include "support/shown_board.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::msSince;
using bench::processCpuMs;
using bench::threadCpuMs;
using bench::pumpUntil;

bench::TimedApplication* app() { return bench::TimedApplication::instance(); }

std::vector<std::string> burstTexts(int count, const std::string& pageId) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) texts.push_back(bench::strokeEnvelope(k, pageId));
    return texts;
}

// A shown window in a session whose library does nothing: the burst is posted to the port directly.
struct Board : bench::ShownBoard {
    // Every envelope handled, every drawer message handled and the last repaint painted.
    bool shown(int expected) const { return idle() && strokes() == expected; }
};

// The join replay of the same texts (their parse and freeing the parsed records included): the
// reference per envelope, in wall time and in CPU time, each the best of three rounds.
struct PerEnvelope {
    double wallUs = 1e300;
    double cpuUs = 1e300;
};

PerEnvelope joinReplay(const std::vector<std::string>& texts) {
    PerEnvelope best;
    const double n = static_cast<double>(texts.size());
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        const double cpuStart = processCpuMs();
        FSimpleLoader4Remote loader;
        std::vector<ordered_json> envelopes;
        envelopes.reserve(texts.size());
        for (const std::string& t : texts) {
            if (auto r = RecordText::parse(t)) envelopes.push_back(std::move(*r));
        }
        loader.loadDataFromServer(ordered_json::parse(R"({"cp":0,"pd":[{"id":"p1"}],"ts":5})"), envelopes);
        benchmark::DoNotOptimize(loader.fPageManager->pages.size());
        // A join frees the records it parsed, as the burst frees each of its own.
        envelopes = {};
        best.wallUs = std::min(best.wallUs, msSince(start) * 1000.0 / n);
        best.cpuUs = std::min(best.cpuUs, (processCpuMs() - cpuStart) * 1000.0 / n);
        loader.fPageManager->release();
    }
    return best;
}

void BM_RemoteBurst(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const PerEnvelope join = joinReplay(burstTexts(count, "p1"));
    double burstMs = 0, burstCpuMs = 0, guiCpuMs = 0, postMs = 0, tailMs = 0;
    // Each burst's best, as the join's reference is its best round: the two are compared alike.
    double bestBurstMs = 1e300, bestBurstCpuMs = 1e300;
    double longestGapMs = 0, longestEventMs = 0, longestEventCpuMs = 0;
    int frames = 0;
    bool exact = true;
    for (auto _ : state) {
        GlobalDataManager::resetForTest();
        Board board;
        auto& s = board.s;
        const std::vector<std::string> texts = burstTexts(count, s.currentPage->id.toStdString());
        const int before = board.strokes();

        std::vector<Clock::time_point> painted;
        const auto connection = QObject::connect(&s, &FWhiteBoardStatusState::framePainted,
                                                 [&] { painted.push_back(Clock::now()); });
        app()->resetWatch();
        app()->watching = true;
        // The whole burst is queued before the GUI thread looks (a board that fell behind a peer's
        // fast work finds it so), then the board works it off; the posts are timed with it.
        const auto start = Clock::now();
        const double cpuStart = processCpuMs();
        const double guiStart = threadCpuMs();
        std::thread library([&] {
            const QuorApi* api = PortRegistry::api();
            for (const std::string& t : texts) api->post_event(bench::libraryPort(), "syncActionData", t.c_str(), 0);
        });
        library.join();
        const auto posted = Clock::now();
        postMs += std::chrono::duration<double, std::milli>(posted - start).count();  // library thread
        // The tail: from the last stroke loaded to the last frame (the drawer queue's pause and the
        // frame pacing).
        Clock::time_point loadedAt{};
        const bool done = pumpUntil(
            [&] {
                if (loadedAt == Clock::time_point{} && board.strokes() == before + count) loadedAt = Clock::now();
                return board.shown(before + count);
            },
            600000);
        tailMs += msSince(loadedAt);
        const double elapsedMs = msSince(start);
        burstCpuMs += processCpuMs() - cpuStart;
        bestBurstCpuMs = std::min(bestBurstCpuMs, processCpuMs() - cpuStart);
        guiCpuMs += threadCpuMs() - guiStart;
        app()->watching = false;
        QObject::disconnect(connection);
        if (!done) {
            state.SkipWithError("the burst did not reach the screen");
            return;
        }
        state.SetIterationTime(elapsedMs / 1000.0);
        burstMs += elapsedMs;
        bestBurstMs = std::min(bestBurstMs, elapsedMs);

        // From the end of the posts (the GUI thread was waiting for them) to the first frame, and
        // between frames.
        auto previous = posted;
        double gap = 0;
        for (const auto& t : painted) {
            gap = std::max(gap, std::chrono::duration<double, std::milli>(t - previous).count());
            previous = t;
        }
        longestGapMs = std::max(longestGapMs, gap);
        longestEventMs = std::max(longestEventMs, app()->longestEventMs);
        longestEventCpuMs = std::max(longestEventCpuMs, app()->longestEventCpuMs);
        frames += static_cast<int>(painted.size());

        // Each stroke once: as many distinct graphics and history entries as envelopes.
        QSet<QString> gids;
        for (const auto& g : s.currentPage->graphicManager->drawingList)
            if (g && g->kind != FGraphic::kindNameLabel) gids.insert(g->gid);
        int filed = 0;
        for (const auto& [user, queue] : s.currentPage->actionManager->userQueues)
            if (queue) filed += static_cast<int>(queue->actionIds.size());
        exact = exact && gids.size() == before + count && filed == count;
    }
    if (!exact) state.SkipWithError("a stroke was dropped or applied twice");
    const double iterations = static_cast<double>(state.iterations());
    const double burstUs = burstMs * 1000.0 / iterations / count;
    const double burstCpuUs = burstCpuMs * 1000.0 / iterations / count;
    state.counters["burst_us_per_envelope"] = burstUs;
    state.counters["join_us_per_envelope"] = join.wallUs;
    state.counters["burst_to_join"] = bestBurstMs * 1000.0 / count / join.wallUs;
    state.counters["burst_to_join_mean"] = burstUs / join.wallUs;
    state.counters["burst_cpu_us_per_envelope"] = burstCpuUs;
    state.counters["join_cpu_us_per_envelope"] = join.cpuUs;
    state.counters["burst_to_join_cpu"] = bestBurstCpuMs * 1000.0 / count / join.cpuUs;
    // Where the wall time goes: the GUI thread's own work, the library's posts (before the GUI
    // thread looks) and the tail.
    state.counters["burst_gui_cpu_us_per_envelope"] = guiCpuMs * 1000.0 / iterations / count;
    state.counters["post_us_per_envelope"] = postMs * 1000.0 / iterations / count;
    state.counters["tail_ms"] = tailMs / iterations;
    state.counters["longest_frame_gap_ms"] = longestGapMs;
    state.counters["longest_event_ms"] = longestEventMs;
    state.counters["longest_event_cpu_ms"] = longestEventCpuMs;
    state.counters["frames"] = frames / iterations;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RemoteBurst)->Arg(5000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::TimedApplication application(argc, argv);
    // Every envelope and frame is logged; writing that out would be most of what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
