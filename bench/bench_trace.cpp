// Cost of a freehand stroke: the live drawer step for one more point must not grow with the
// stroke's length (it extends the pen's path), while a repaint replays every point.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

#include "action/f_action_draw_trace.h"
#include "graphic/f_graphic_trace.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"

namespace {

PenPoint sample(int i) {
    // A wavy stroke across a 1600 x 900 canvas, 20 ms apart.
    const double x = 20 + std::fmod(i * 3.0, 1560.0);
    const double y = 450 + 200 * std::sin(i * 0.05);
    return PenPoint(QPointF(x / 1600.0, y / 900.0), 1000 + 20LL * i, 0.6);
}

FGraphicTracePtr makeTrace(PenType kind, int points) {
    auto t = std::make_shared<FGraphicTrace>();
    t->setCanvasSize(1600, 900);
    t->setPen(kind);
    t->setPenColor(Qt::black);
    t->setPenSize(6);
    for (int i = 0; i < points; ++i) t->addPoint(sample(i));
    return t;
}

void BM_LivePointOnLongStroke(benchmark::State& state) {
    auto page = FPage::create();
    auto action = std::make_shared<FActionDrawTrace>(page);
    action->graphic = makeTrace(PenType::NORMALPEN, 0);
    action->start(sample(0));
    const int existing = static_cast<int>(state.range(0));
    int i = 1;
    for (; i <= existing; ++i) {
        action->doing(sample(i));
        action->updateDoing();
    }
    for (auto _ : state) {
        action->doing(sample(i++));
        benchmark::DoNotOptimize(action->updateDoing());
    }
}
BENCHMARK(BM_LivePointOnLongStroke)->Arg(100)->Arg(10000);

void BM_RepaintStroke(benchmark::State& state) {
    const PenType kind = state.range(1) == 0 ? PenType::NORMALPEN : PenType::FOUNTAINPEN_WITHSPEED;
    auto trace = makeTrace(kind, static_cast<int>(state.range(0)));
    QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        trace->draw(p);
    }
}
BENCHMARK(BM_RepaintStroke)->Args({100, 0})->Args({1000, 0})->Args({100, 1})->Args({1000, 1});

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The path drawer logs two lines per paint; keep them out of the measurement.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    GlobalDataManager::instance().boardWidth = 1600;
    GlobalDataManager::instance().boardHeight = 900;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
