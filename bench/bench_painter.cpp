// Painting cost against the number of finished strokes on the page: ending one more stroke and one
// partial repaint of a stroke in progress must not grow with the page; a full redraw does. Then the
// page painted on one thread and in bands, against stroking the same paths prebuilt.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <vector>

#include "action/f_action_draw_trace.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/pen/pen_point.h"
#include "graphic/pen/pen_type.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/custom_painter/empty_bg_drawable.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"
#include "support/bench_page.h"
#include "ui/banded_canvas_painter.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/redraw_task_queue.h"
#include "ui/whiteboard_screen_interface.h"

namespace {

using bench::kCanvas;
using bench::pageStroke;
using Board = bench::BenchPage;

// The end of one more stroke, from its end message to the frame that shows the content holding it:
// the trace drawer ends the stroke, records it alone into the content and posts the end task.
void BM_EndOneMoreStroke(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    int next = 1'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = pageStroke(next++);
        g->kind = FGraphic::kindInProgress;
        board.page->graphicManager->addGraphic(g);
        auto action = std::make_shared<FActionDrawTrace>(board.page);
        action->graphic = g;
        state.ResumeTiming();
        board.painter.requestDraw(
            std::make_shared<KIVDrawerDrawTraceMsg>(KIVDrawerMessageType::drawtrace_end, action));
        board.painter.messageQueue->drain();
        board.screen.frames(board.painter);
        benchmark::DoNotOptimize(board.screen.target.constBits());
    }
}

// One frame of a stroke in progress: the content, the strokes in progress and the labels.
void BM_PartialRepaintOfAStrokeInProgress(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    auto live = pageStroke(7);
    live->inProgress = true;
    live->kind = FGraphic::kindInProgress;
    board.page->graphicManager->addGraphic(live);
    const auto inProgress = FActionNormalDrawer::inProgressListOf(board.page);
    for (auto _ : state) {
        board.screen.setupRectList({}, FDrawerType::doing, live, QPainter::CompositionMode_Source, false,
                                   FActionNormalDrawer::nameLabelsOf(board.page), inProgress, board.page,
                                   false);
        board.screen.frames(board.painter);
        benchmark::DoNotOptimize(board.screen.target.constBits());
    }
}

void BM_FullRedraw(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        board.screen.redraws.requestFullRedraw();
        board.screen.frames(board.painter);
        benchmark::DoNotOptimize(board.screen.target.constBits());
    }
}

// The page's graphics painted onto a cleared canvas-sized image: single-threaded (range 1) or in
// the pieces the painter chooses, on the ideal number of threads (range 0). Wall-clock time: the
// pieces run on other threads.
void BM_PaintPage(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    const auto& list = board.page->graphicManager->drawingList;
    QImage image(kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    const int bands = state.range(1) == 1 ? 1 : 0;
    int pieces = 1;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        pieces = BandedCanvasPainter::paint(p, list, bands);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pieces"] = pieces;
    state.counters["threads"] = bands == 1 ? 1 : BandedCanvasPainter::bandsFor(list.size());
}

// The reference for a single-threaded paint: the same strokes' paths built once, then stroked
// straight with one pen.
void BM_PrebuiltPaths(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    std::vector<QPainterPath> paths;
    for (const auto& s : board.strokes) paths.push_back(s->strokePath());
    QPen pen(Qt::black, board.strokes.front()->paintWidth(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QImage image(kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (const QPainterPath& path : paths) p.drawPath(path);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_EndOneMoreStroke)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartialRepaintOfAStrokeInProgress)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRedraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintPage)
    ->ArgsProduct({{300, 1000, 3000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PrebuiltPaths)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The painter logs every frame; writing that out would be most of what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
