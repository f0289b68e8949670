// What a stored stroke costs: bytes per pen point (points and the paths a paint leaves behind), the
// time to build a graphic, and one full paint of a 1,000,000-point stroke with each pen; the heap a
// board keeps per point for strokes drawn on it, and for a joined history of 1,000, 10,000 and
// 100,000 strokes with the exponent of its growth (1 is linear). WB_BENCH_SHORT=1 leaves out the
// 100,000 strokes.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "action/f_action_type.h"
#include "gesture/f_gesture_dispatcher.h"
#include "gesture/f_gesture_set.h"
#include "gesture/f_gesture_trace.h"
#include "gesture/tool_index.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_type.h"
#include "graphic/pen/fountain_pen_with_speed.h"
#include "graphic/pen/normal_bezier_pen.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "parser/f_simple_loader4_remote.h"
#include "support/bench_page.h"
#include "support/bench_run.h"
#include "support/process_memory.h"

namespace {

using bench::sampledTrace;

// 10,000 strokes of 30 points, each painted once (as a full redraw does): the heap bytes each
// stroke keeps for its points and paths, plus the graphic and the pen object while it has one (a
// finished stroke has none), per stored point.
void BM_BytesPerStoredPoint(benchmark::State& state) {
    const PenType kind = state.range(0) == 0 ? PenType::NORMALPEN : PenType::FOUNTAINPEN_WITHSPEED;
    constexpr int kStrokes = 10000;
    constexpr int kPoints = 30;
    double perPoint = 0;
    const std::size_t penSize =
        kind == PenType::NORMALPEN ? sizeof(NormalBezierPen) : sizeof(FountainPenWithSpeed);
    for (auto _ : state) {
        std::vector<FGraphicTracePtr> strokes;
        strokes.reserve(kStrokes);
        QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        std::size_t bytes = 0;
        for (int s = 0; s < kStrokes; ++s) {
            strokes.push_back(sampledTrace(kind, kPoints, s * 7));
            strokes.back()->draw(p);
            bytes +=
                strokes.back()->bytesHeld() + sizeof(FGraphicTrace) + (strokes.back()->pen ? penSize : 0);
        }
        perPoint = static_cast<double>(bytes) / (kStrokes * kPoints);
        benchmark::DoNotOptimize(strokes);
    }
    state.counters["bytes_per_point"] = perPoint;
}
BENCHMARK(BM_BytesPerStoredPoint)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Building a graphic as the factory does for every drawing and record.
void BM_BuildGraphic(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(FGraphicAppGenerator::generateGraphic(1));
}
BENCHMARK(BM_BuildGraphic);

// One paint of a 1,000,000-point stroke on a 1600 x 900 canvas.
void BM_PaintMillionPointStroke(benchmark::State& state) {
    const PenType kind = state.range(0) == 0 ? PenType::NORMALPEN : PenType::FOUNTAINPEN_WITHSPEED;
    auto trace = sampledTrace(kind, 1000000);
    QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        trace->draw(p);
    }
    state.counters["bytes_per_point"] = static_cast<double>(trace->bytesHeld()) / 1e6;
}
BENCHMARK(BM_PaintMillionPointStroke)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

using bench::heapBytes;

long penPoints(const FPage& page) {
    long points = 0;
    for (const auto& g : page.graphicManager->allGraphics) {
        if (const auto* t = dynamic_cast<const FGraphicTrace*>(g.get())) points += t->points.size();
    }
    return points;
}

// Strokes drawn on this board: 2,000 strokes of 30 pointer samples through the pen tool (gesture,
// action, drawer, history, the record sent to peers), each finished and shown. The heap the board
// keeps for them per stored point: stroke, action, author, history and index together.
void BM_LocalStrokeBytesPerPoint(benchmark::State& state) {
    constexpr int kStrokes = 2000;
    constexpr int kSamples = 30;
    for (auto _ : state) {
        bench::BenchPage board(0);
        FGestureDispatcher dispatcher;
        auto me = FUserInfo::create("me", FRoleType::owner, "Me");
        GlobalDataManager::instance().currentUserInfo = me;
        dispatcher.userInfo = me;
        for (const auto& g : GestureSet::build(nullptr, nullptr)) dispatcher.addGesture(g);
        dispatcher.attachPage(board.page);
        dispatcher.setActiveGesture(ToolIndices::codeOf(ToolIndex::multiTouch));
        auto pen = std::dynamic_pointer_cast<FGestureTrace>(dispatcher.activeGesture());
        pen->color = Qt::black;
        pen->size = 4;
        qint64 time = 1000;
        const auto send = [&](PointerEvent::Kind kind, double x, double y) {
            PointerEvent e;
            e.kind = kind;
            // At the 16.16 fixed-point positions a pointer reports.
            e.position = QPointF(std::round(x * 65536.0) / 65536.0, std::round(y * 65536.0) / 65536.0);
            time += 16;
            e.timeStamp = time;
            dispatcher.onTouchEvent(e);
        };
        board.show();
        const long before = heapBytes();
        for (int s = 0; s < kStrokes; ++s) {
            const double x0 = 40 + (s * 37) % 1100;
            const double y0 = 40 + (s * 53) % 600;
            send(PointerEvent::Kind::down, x0, y0);
            for (int i = 1; i < kSamples; ++i)
                send(PointerEvent::Kind::move, x0 + 3.3 * i, y0 + 8 * std::sin(i * 0.4));
            send(PointerEvent::Kind::up, x0 + 3.3 * kSamples, y0);
            board.show();
        }
        const long after = heapBytes();
        const long points = penPoints(*board.page);
        state.counters["pen_points"] = static_cast<double>(points);
        state.counters["heap_bytes"] = static_cast<double>(after - before);
        state.counters["bytes_per_point"] = points ? static_cast<double>(after - before) / points : 0.0;
    }
}
BENCHMARK(BM_LocalStrokeBytesPerPoint)->Iterations(1)->Unit(benchmark::kMillisecond);

// A stroke envelope as a peer's history holds it: 30 points in records' four decimals.
ordered_json strokeEnvelope(int k) {
    static const ordered_json author = ordered_json::parse(
        R"({"id":"2002","roleType":2,"isRemoteMode":false,"nickName":"Bob","isCacheMsg":false})");
    ordered_json points = ordered_json::array();
    for (int i = 0; i < 30; ++i) {
        const double x = std::round(((k % 100) / 100.0 + i * 0.0011) * 1e4) / 1e4;
        const double y = std::round(((k / 100 % 100) / 100.0 + (i % 5) * 0.0007) * 1e4) / 1e4;
        points.push_back(ordered_json::array({x, y, 0.8}));
    }
    const std::string gid = "g_" + std::to_string(k);
    ordered_json a = ordered_json::object();
    a["id"] = "a_" + std::to_string(k);
    a["type"] = 0;
    a["state"] = 2;
    a["a_u_info"] = author;
    a["gid"] = gid;
    ordered_json g = ordered_json::object();
    g["id"] = gid;
    g["transform"] = nullptr;
    g["type"] = 1;
    g["delete"] = 1;
    g["props"] = ordered_json{{"index", 0}, {"color", "#000000"}, {"alpha", 255}};
    g["nl_p_x"] = 0.1;
    g["nl_p_y"] = 0.1;
    g["curWidth"] = 3840;
    g["curHeight"] = 2160;
    g["pc"] = "#000000";
    g["ps"] = 3.0;
    g["pt"] = 2;
    g["points"] = std::move(points);
    ordered_json e = ordered_json::object();
    e["a"] = std::move(a);
    e["g"] = std::move(g);
    e["ts"] = 1700000000000LL;
    e["a_cp_id"] = "p1";
    return e;
}

// The heap a joined board keeps for histories of 1,000, 10,000 and 100,000 strokes, and the
// exponent of its growth fitted over them (least squares of log bytes over log strokes).
void BM_JoinedBoardMemoryScale(benchmark::State& state) {
    static const ordered_json status =
        ordered_json::parse(R"({"cp":0,"pd":[{"id":"p1","bmmem":124416000,"bcmem":0}],"ts":5})");
    std::vector<int> sizes{1000, 10000, 100000};
    if (bench::shortRun()) sizes.pop_back();
    for (auto _ : state) {
        std::vector<double> logN, logBytes;
        for (const int n : sizes) {
            std::vector<ordered_json> envelopes;
            envelopes.reserve(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) envelopes.push_back(strokeEnvelope(k));
            FSimpleLoader4Remote loader;
            loader.loadDataFromServer(status, {});
            const long before = heapBytes();
            loader.loadDataFromServer(status, envelopes);
            const long bytes = heapBytes() - before;
            const long points = penPoints(*loader.fPageManager->pages[0]);
            const std::string tag = n >= 1000 ? std::to_string(n / 1000) + "k" : std::to_string(n);
            state.counters["MB_" + tag] = bytes / 1e6;
            state.counters["bytes_per_point_" + tag] = points ? static_cast<double>(bytes) / points : 0.0;
            std::printf("joined board, %d strokes: %.1f MB, %.1f bytes per point\n", n, bytes / 1e6,
                        points ? static_cast<double>(bytes) / points : 0.0);
            logN.push_back(std::log(n));
            logBytes.push_back(std::log(static_cast<double>(bytes)));
            loader.fPageManager->release();
        }
        double mx = 0, my = 0;
        for (size_t i = 0; i < logN.size(); ++i) {
            mx += logN[i] / logN.size();
            my += logBytes[i] / logN.size();
        }
        double sxy = 0, sxx = 0;
        for (size_t i = 0; i < logN.size(); ++i) {
            sxy += (logN[i] - mx) * (logBytes[i] - my);
            sxx += (logN[i] - mx) * (logN[i] - mx);
        }
        const double exponent = sxx > 0 ? sxy / sxx : 0.0;
        state.counters["exponent"] = exponent;
        std::printf("joined board memory: exponent %.3f over %zu sizes (1 is linear)\n", exponent,
                    sizes.size());
    }
}
BENCHMARK(BM_JoinedBoardMemoryScale)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    FActionType::initialize();
    FGraphicType::initialize();
    GlobalDataManager::instance().boardWidth = 1600;
    GlobalDataManager::instance().boardHeight = 900;
    GlobalDataManager::instance().drawerWidth = 1600;
    GlobalDataManager::instance().drawerHeight = 900;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
