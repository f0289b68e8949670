// What a stored stroke costs: bytes per pen point (points and the paths a paint leaves behind), the
// time to build a graphic, and one full paint of a 1,000,000-point stroke with each pen.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <vector>

#include "support/bench_page.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/pen/fountain_pen_with_speed.h"
#include "graphic/pen/normal_bezier_pen.h"
#include "model/f_global_data_manager.h"

namespace {

using bench::sampledTrace;

// 10,000 strokes of 30 points, each painted once (as a full redraw does): the heap bytes each
// stroke keeps for its points and paths, plus the graphic and pen objects, per stored point.
void BM_BytesPerStoredPoint(benchmark::State& state) {
    const PenType kind = state.range(0) == 0 ? PenType::NORMALPEN : PenType::FOUNTAINPEN_WITHSPEED;
    constexpr int kStrokes = 10000;
    constexpr int kPoints = 30;
    double perPoint = 0;
    const std::size_t penSize = kind == PenType::NORMALPEN ? sizeof(NormalBezierPen) : sizeof(FountainPenWithSpeed);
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
            bytes += strokes.back()->bytesHeld() + sizeof(FGraphicTrace) + penSize;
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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    GlobalDataManager::instance().boardWidth = 1600;
    GlobalDataManager::instance().boardHeight = 900;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
