// Painting cost against the number of finished strokes on the page: ending one more stroke and one
// partial repaint of a stroke in progress must not grow with the page; a full redraw does.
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
#include "ui/f_redraw_task_queue.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/f_whiteboard_status_interface.h"

namespace {

constexpr QSizeF kCanvas(1280, 720);

// The screen side: the real redraw-task queue, painting into an image.
class BenchScreen : public FWhiteBoardStatusInterface {
public:
    std::shared_ptr<FPageManager> pageManager;
    FRedrawTaskQueue redraws;
    QImage target{kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied};

    [[nodiscard]] std::shared_ptr<FPageManager> getPageManager() const override { return pageManager; }
    [[nodiscard]] QSizeF getCanvasSize() const override { return kCanvas; }
    void postRepaint(FRedrawTask task) override { redraws.push(std::move(task)); }
    void setupRedrawCallback() override { redraws.requestFullRedraw(); }
    void clearRepaintFields() override { redraws.onFramePainted(); }

    void frame(FWhiteBoardPainter& painter) {
        redraws.takeNext();
        QPainter p(&target);
        painter.getPainter(redraws.redrawModel, redraws.shouldRedraw, redraws.shouldResize)
            ->paint(p, kCanvas);
    }
};

// A finished 30-point freehand stroke, placed by `seed`.
FGraphicTracePtr stroke(int seed) {
    auto g = std::make_shared<FGraphicTrace>();
    g->gid = QStringLiteral("s%1").arg(seed);
    g->setCanvasSize(static_cast<int>(kCanvas.width()), static_cast<int>(kCanvas.height()));
    g->setPen(PenType::NORMALPEN);
    g->setPenColor(Qt::black);
    g->setPenSize(4);
    const double x = (seed * 37 % 1000) / 1000.0 * 0.9;
    const double y = (seed * 91 % 1000) / 1000.0 * 0.9;
    QList<PenPoint> points;
    for (int i = 0; i < 30; ++i) {
        points.append(PenPoint(QPointF(x + i * 0.003, y + 0.02 * std::sin(i * 0.5)), 1000 + i * 16));
    }
    g->setPointList(points);
    g->setTransformedPointList();
    g->kind = FGraphic::kindFinishedTrace;
    return g;
}

struct Board {
    BenchScreen screen;
    FWhiteBoardPainter painter;
    FPagePtr page = FPage::create();

    explicit Board(int strokes) {
        auto& data = GlobalDataManager::instance();
        data.drawerWidth = static_cast<int>(kCanvas.width());
        data.drawerHeight = static_cast<int>(kCanvas.height());
        // Whiteboard pixels are canvas pixels: strokes 4 pixels wide.
        data.boardWidth = data.drawerWidth;
        data.boardHeight = data.drawerHeight;
        screen.pageManager = std::make_shared<FPageManager>(1920, 1080);
        screen.pageManager->addPage(page);
        screen.pageManager->selectPage(0);
        page->setPainter(&painter);
        painter.setWhiteboardStatus(&screen);
        screen.redraws.requestResize();
        screen.frame(painter);
        auto bg = std::make_shared<EmptyBgDrawable>();
        page->setBackground(bg);
        painter.messageQueue->drain();
        for (int i = 0; i < strokes; ++i) page->graphicManager->addGraphic(stroke(i));
        screen.redraws.requestFullRedraw();
        screen.frame(painter);
    }
};

// The end of one more stroke, from its end message to the frame that shows the content holding it:
// the trace drawer ends the stroke, records it alone into the content and posts the end task.
void BM_EndOneMoreStroke(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    int next = 1'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = stroke(next++);
        g->kind = FGraphic::kindInProgress;
        board.page->graphicManager->addGraphic(g);
        auto action = std::make_shared<FActionDrawTrace>(board.page);
        action->graphic = g;
        state.ResumeTiming();
        board.painter.requestDraw(
            std::make_shared<KIVDrawerDrawTraceMsg>(KIVDrawerMessageType::drawtrace_end, action));
        board.painter.messageQueue->drain();
        board.screen.frame(board.painter);
        benchmark::DoNotOptimize(board.screen.target.constBits());
    }
}

// One frame of a stroke in progress: the content, the strokes in progress and the labels.
void BM_PartialRepaintOfAStrokeInProgress(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    auto live = stroke(7);
    live->inProgress = true;
    live->kind = FGraphic::kindInProgress;
    board.page->graphicManager->addGraphic(live);
    const auto inProgress = FActionNormalDrawer::inProgressListOf(board.page);
    for (auto _ : state) {
        board.screen.setupRectList({}, FDrawerType::doing, live, QPainter::CompositionMode_Source, false,
                                   FActionNormalDrawer::nameLabelsOf(board.page), inProgress, board.page,
                                   false);
        board.screen.frame(board.painter);
        benchmark::DoNotOptimize(board.screen.target.constBits());
    }
}

void BM_FullRedraw(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        board.screen.redraws.requestFullRedraw();
        board.screen.frame(board.painter);
        benchmark::DoNotOptimize(board.screen.target.constBits());
    }
}

BENCHMARK(BM_EndOneMoreStroke)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartialRepaintOfAStrokeInProgress)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRedraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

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
