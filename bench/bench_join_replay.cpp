// Joining a board: a full history of 10,000 envelopes (30-point strokes with some moves, deletes
// and remote undos) applied to a fresh board, against the bare JSON parse of the same texts (by the
// JSON library and by the board's record reader), and
// the memory a stored pen point costs once the history is on the page.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <string>
#include <vector>

#include "action/f_action_type.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "parser/f_simple_loader4_remote.h"
#include "platform/record_text.h"
#include "support/join_history.h"
#include "support/process_memory.h"

namespace {

constexpr int kEnvelopes = 10000;

const std::vector<std::string>& historyTexts() { return bench::historyTexts(kEnvelopes); }
const ordered_json& status() { return bench::historyStatus(); }

void BM_BareParse(benchmark::State& state) {
    const auto& texts = historyTexts();
    for (auto _ : state) {
        for (const std::string& t : texts) benchmark::DoNotOptimize(ordered_json::parse(t));
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

// The board's own reader of peers' records (limits checked) on the same texts.
void BM_RecordTextParse(benchmark::State& state) {
    const auto& texts = historyTexts();
    for (auto _ : state) {
        for (const std::string& t : texts) benchmark::DoNotOptimize(RecordText::parse(t));
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}
BENCHMARK(BM_RecordTextParse)->Unit(benchmark::kMillisecond);

void BM_JoinReplay(benchmark::State& state) {
    const auto& texts = historyTexts();
    for (auto _ : state) {
        FSimpleLoader4Remote loader;
        std::vector<ordered_json> envelopes;
        envelopes.reserve(texts.size());
        for (const std::string& t : texts) {
            if (auto r = RecordText::parse(t)) envelopes.push_back(std::move(*r));
        }
        loader.loadDataFromServer(status(), envelopes);
        benchmark::DoNotOptimize(loader.fPageManager->pages.size());
        state.PauseTiming();
        loader.fPageManager->release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}
BENCHMARK(BM_JoinReplay)->Unit(benchmark::kMillisecond);

using bench::heapBytes;

// Memory of the loaded page minus that of an empty one, per stored pen point (paths and other
// caches the page builds included).
void BM_BytesPerPenPoint(benchmark::State& state) {
    const auto& texts = historyTexts();
    std::vector<ordered_json> envelopes;
    for (const std::string& t : texts) envelopes.push_back(ordered_json::parse(t));
    for (auto _ : state) {
        FSimpleLoader4Remote loader;
        loader.loadDataFromServer(status(), {});
        const long before = heapBytes();
        loader.loadDataFromServer(status(), envelopes);
        const long after = heapBytes();
        state.counters["heap_bytes"] = static_cast<double>(after - before);
        long points = 0;
        std::size_t pointBytes = 0;
        std::size_t traceBytes = 0;
        for (const auto& g : loader.fPageManager->pages[0]->graphicManager->allGraphics) {
            if (const auto* t = dynamic_cast<const FGraphicTrace*>(g.get())) {
                points += t->points.size();
                pointBytes += t->points.bytesHeld();
                traceBytes += t->bytesHeld();
            }
        }
        state.counters["pen_points"] = static_cast<double>(points);
        // Of the bytes per point: the points themselves, and the points with the pens' paths.
        state.counters["points_bytes_per_point"] = points ? static_cast<double>(pointBytes) / points : 0.0;
        state.counters["paths_bytes_per_point"] =
            points ? static_cast<double>(traceBytes - pointBytes) / points : 0.0;
        state.counters["bytes_per_point"] = points ? static_cast<double>(after - before) / points : 0.0;
        state.PauseTiming();
        loader.fPageManager->release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BytesPerPenPoint)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FActionType::initialize();
    FGraphicType::initialize();
    auto& gdm = GlobalDataManager::instance();
    gdm.drawerWidth = 1600;
    gdm.drawerHeight = 900;
    gdm.currentUserInfo = FUserInfo::create("1001", FRoleType::owner, "Ann");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
