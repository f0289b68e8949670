// Painting cost against the number of finished strokes on the page: ending one more stroke and one
// partial repaint of a stroke in progress must not grow with the page; a full redraw does. Then the
// page painted on one thread and in pieces, against stroking the same paths prebuilt with the
// toolkit and against outlining and filling the same centre lines flattened beforehand.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "action/f_action_draw_trace.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/pen/pen_point.h"
#include "graphic/pen/pen_type.h"
#include "graphic/pen/stroke_outliner.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/custom_painter/empty_bg_drawable.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"
#include "platform/coverage_raster.h"
#include "platform/wb_paint.h"
#include "support/bench_page.h"
#include "support/bench_run.h"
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

// The limit of the board's own stroking: the same strokes' centre lines flattened into polylines
// once, beforehand, within the outliner's tolerance, then outlined and filled by the same outliner
// and raster in every iteration (the one-thread paint above replays each stroke's points and
// flattens its curves as it goes).
void BM_PrebuiltPolylines(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    struct Line {
        std::vector<QPointF> points;
        double width;
        QRgb color;
    };
    std::vector<Line> lines;
    for (const auto& stroke : board.strokes) {
        const QPainterPath path = stroke->strokePath();
        Line line{{}, stroke->paintWidth(), qPremultiply(stroke->getPenColor().rgba())};
        QPointF at;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo()) {
                // The pen's path moves only to where it already is.
                if (line.points.empty()) line.points.push_back(e);
            } else if (e.isLineTo()) {
                line.points.push_back(e);
            } else if (e.isCurveTo()) {
                const QPointF c1 = e, c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
                const int n = StrokeOutliner::cubicPieces(at, c1, c2, end, StrokeOutliner::kTolerance);
                for (int k = 1; k <= n; ++k) {
                    const double t = double(k) / n, u = 1 - t;
                    line.points.push_back(at * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) +
                                          end * (t * t * t));
                }
                i += 2;
                at = end;
                continue;
            }
            at = e;
        }
        lines.push_back(std::move(line));
    }
    QImage image(kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    CoverageRaster raster;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        const auto target = CoverageRaster::targetOf(p);
        for (const Line& line : lines) {
            raster.reset(target->clip);
            StrokeOutliner outliner(raster, target->toDevice, line.width);
            outliner.moveTo(line.points.front());
            for (std::size_t k = 1; k < line.points.size(); ++k) outliner.lineTo(line.points[k]);
            outliner.endSubpath();
            raster.paint(p, *target, line.color);
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The look against the toolkit's stroker: the page painted as the board paints it, and with every
// stroke's whole path stroked (bezier pen) or filled (fountain pen) by QPainter, as strokes were
// painted before, both on white. The mean difference over all pixels and channels (0..255) and the
// pixels where a channel differs by more than 32. WB_LOOK_PNG=file writes the two pictures side by
// side (a 320 x 180 piece of each, shown twice as large).
void BM_LookAgainstToolkitStroker(benchmark::State& state) {
    const PenType pen = state.range(0) == 0 ? PenType::NORMALPEN : PenType::FOUNTAINPEN_WITHSPEED;
    std::vector<FGraphicTracePtr> strokes;
    // WB_LOOK_STROKES=n: the first n strokes only (below 1,000 none lies on another); a short run
    // takes 1,000.
    const int count = std::getenv("WB_LOOK_STROKES") ? std::atoi(std::getenv("WB_LOOK_STROKES"))
                      : bench::shortRun()            ? 1000
                                                     : 10000;
    for (int i = 0; i < count; ++i) strokes.push_back(pageStroke(i, kCanvas, pen));
    QImage ours(kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    QImage toolkit(kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    double mean = 0;
    long over = 0;
    for (auto _ : state) {
        ours.fill(Qt::white);
        toolkit.fill(Qt::white);
        QPainter a(&ours);
        a.setRenderHint(QPainter::Antialiasing);
        for (const auto& s : strokes) s->draw(a);
        a.end();
        QPainter b(&toolkit);
        b.setRenderHint(QPainter::Antialiasing);
        for (const auto& s : strokes) {
            WbPaint paint = s->paint();
            paint.drawPath(b, s->strokePath());
        }
        b.end();
        double sum = 0;
        over = 0;
        for (int y = 0; y < ours.height(); ++y) {
            const QRgb* p = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
            const QRgb* q = reinterpret_cast<const QRgb*>(toolkit.constScanLine(y));
            for (int x = 0; x < ours.width(); ++x) {
                const int d[] = {std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                 std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))};
                sum += d[0] + d[1] + d[2] + d[3];
                over += std::max({d[0], d[1], d[2], d[3]}) > 32;
            }
        }
        mean = sum / (4.0 * ours.width() * ours.height());
        // WB_LOOK_REFERENCE=1: both against the toolkit's stroker at four times the size, each 4 x 4
        // pixels averaged (red channel): which of the two is nearer the exact picture.
        if (std::getenv("WB_LOOK_REFERENCE")) {
            const int k = 4;
            QImage big(kCanvas.toSize() * k, QImage::Format_ARGB32_Premultiplied);
            big.fill(Qt::white);
            QPainter c(&big);
            c.setRenderHint(QPainter::Antialiasing);
            c.scale(k, k);
            for (const auto& st : strokes) {
                WbPaint paint = st->paint();
                paint.drawPath(c, st->strokePath());
            }
            c.end();
            double dOurs = 0, dQt = 0;
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x) {
                    int r = 0;
                    for (int j = 0; j < k; ++j)
                        for (int i = 0; i < k; ++i) r += qRed(big.pixel(x * k + i, y * k + j));
                    const double ref = r / double(k * k);
                    dOurs += std::abs(qRed(ours.pixel(x, y)) - ref);
                    dQt += std::abs(qRed(toolkit.pixel(x, y)) - ref);
                }
            state.counters["ours_to_reference"] = dOurs / (ours.width() * ours.height());
            state.counters["toolkit_to_reference"] = dQt / (ours.width() * ours.height());
        }
    }
    state.counters["mean_difference"] = mean;
    state.counters["pixels_over_32"] = static_cast<double>(over);
    if (const char* file = std::getenv("WB_LOOK_PNG")) {
        const QRect piece(480, 260, 320, 180);
        QImage side(piece.width() * 4 + 8, piece.height() * 2, QImage::Format_ARGB32_Premultiplied);
        side.fill(Qt::gray);
        QPainter p(&side);
        p.drawImage(QRect(0, 0, piece.width() * 2, piece.height() * 2), ours, piece);
        p.drawImage(QRect(piece.width() * 2 + 8, 0, piece.width() * 2, piece.height() * 2), toolkit, piece);
        p.end();
        side.save(QString::fromLocal8Bit(file) + (state.range(0) == 0 ? "-bezier.png" : "-fountain.png"));
    }
}
BENCHMARK(BM_LookAgainstToolkitStroker)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_PrebuiltPolylines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
