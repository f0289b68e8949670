// Frame time of the window's canvas paint event while a stroke is drawn: the paint composes the
// cached content with the live stroke, so it must not grow with the strokes already on the page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <memory>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/pen/pen_point.h"
#include "graphic/pen/pen_type.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"
#include "support/bench_page.h"
#include "ui/f_whiteboard.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/f_whiteboard_status.h"
#include "ui/f_whiteboard_status_state.h"

namespace {

bool pump(FWhiteBoardStatusState& s, const std::function<bool()>& done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

void BM_WindowFrameWithLiveStroke(benchmark::State& state) {
    GlobalDataManager::resetForTest();
    FWhiteboardStatus window{QStringList{}};
    window.resize(1280, 720);
    window.show();
    auto& s = window.state();
    pump(s, [&] { return s.isWhiteboardReady() && s.framesPainted > 0 && !s.redrawTasks.framePending(); });
    const QSizeF canvas = s.canvasSize;
    for (int i = 0; i < state.range(0); ++i)
        s.currentPage->graphicManager->addGraphic(bench::pageStroke(i, canvas));
    s.setupRedrawCallback();
    window.canvas()->repaint();

    auto live = bench::pageStroke(7, canvas);
    live->inProgress = true;
    live->kind = FGraphic::kindInProgress;
    s.currentPage->graphicManager->addGraphic(live);
    const auto inProgress = FActionNormalDrawer::inProgressListOf(s.currentPage);
    const auto labels = FActionNormalDrawer::nameLabelsOf(s.currentPage);
    for (auto _ : state) {
        s.redrawTasks.push(RedrawTask{{},
                                      FDrawerType::doing,
                                      live,
                                      QPainter::CompositionMode_Source,
                                      false,
                                      labels,
                                      inProgress,
                                      s.currentPage,
                                      false});
        s.redrawTasks.takeNext(s.currentPage);
        window.canvas()->repaint();  // the paint event, synchronously
    }
    state.counters["frames"] = s.framesPainted;
}

BENCHMARK(BM_WindowFrameWithLiveStroke)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The painter logs every frame; writing that out would be most of what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
