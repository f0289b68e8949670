// Joining a board: a full history of 10,000 envelopes (30-point strokes with some moves, deletes
// and remote undos) applied to a fresh board, against the bare JSON parse of the same texts, and
// the memory a stored pen point costs once the history is on the page.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <malloc.h>
#include <string>
#include <vector>

#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_trace.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "parser/f_simple_loader4_remote.h"
#include "platform/record_text.h"

namespace {

constexpr int kEnvelopes = 10000;
constexpr int kPointsPerStroke = 30;

const std::string kUser = R"({"id":"2002","roleType":2,"isRemoteMode":false,"nickName":"Bob","isCacheMsg":false})";

std::string stroke(int k) {
    std::string points;
    for (int i = 0; i < kPointsPerStroke; ++i) {
        const double x = (k % 100) / 100.0 + i * 0.0011;
        const double y = (k / 100 % 100) / 100.0 + (i % 5) * 0.0007;
        points += (i ? "," : "") + std::string("[") + std::to_string(x).substr(0, 6) + "," +
                  std::to_string(y).substr(0, 6) + ",0.8]";
    }
    const std::string gid = "g_" + std::to_string(k);
    return R"({"a":{"id":"a_)" + std::to_string(k) + R"(","type":0,"state":2,"a_u_info":)" + kUser + R"(,"gid":")" +
           gid + R"("},"g":{"id":")" + gid +
           R"(","transform":null,"type":1,"delete":1,"props":{"index":0,"color":"#000000","alpha":255},)"
           R"("nl_p_x":0.1,"nl_p_y":0.1,"curWidth":3840,"curHeight":2160,"pc":"#000000","ps":3.0,"pt":2,"points":[)" +
           points + R"(]},"ts":1700000000000,"a_cp_id":"p1"})";
}

std::string edit(int k, int type, const std::string& keys) {
    return R"({"a":{"id":"e_)" + std::to_string(k) + R"(","type":)" + std::to_string(type) + R"(,"state":2,"a_u_info":)" +
           kUser + "," + keys + R"(},"ts":1700000000000,"a_cp_id":"p1"})";
}

// Mostly strokes; every 20th envelope moves the stroke before it, every 50th deletes one and
// every 40th undoes the last move.
const std::vector<std::string>& historyTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        out.reserve(kEnvelopes);
        int strokes = 0;
        for (int k = 0; out.size() < static_cast<size_t>(kEnvelopes); ++k) {
            const std::string last = "\"g_" + std::to_string(strokes - 1) + "\"";
            if (k % 20 == 19 && strokes > 0) {
                out.push_back(edit(k, 7, R"("curWidth":3840,"curHeight":2160,"g_id_list":[)" + last +
                                             R"(],"m_list":[1,0,0,1,0.01,0.02],"g_trans_type":0)"));
            } else if (k % 50 == 49 && strokes > 0) {
                out.push_back(edit(k, 8, R"("g_del":[)" + last + "]"));
            } else if (k % 40 == 39) {
                out.push_back(edit(k, 61, R"("g_undo_id":"e_)" + std::to_string(k) + R"(","g_undo_action_id":"e_)" +
                                              std::to_string(k - 20) + "\""));
            } else {
                out.push_back(stroke(strokes++));
            }
        }
        return out;
    }();
    return texts;
}

const ordered_json& status() {
    static const ordered_json s = ordered_json::parse(R"({"cp":0,"pd":[{"id":"p1","bmmem":124416000,"bcmem":0}],"ts":5})");
    return s;
}

void BM_BareParse(benchmark::State& state) {
    const auto& texts = historyTexts();
    for (auto _ : state) {
        for (const std::string& t : texts) benchmark::DoNotOptimize(ordered_json::parse(t));
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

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

// Heap bytes in use: unlike the resident set it does not hide allocations in memory that earlier
// benchmarks freed.
long heapBytes() { return static_cast<long>(mallinfo2().uordblks); }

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
