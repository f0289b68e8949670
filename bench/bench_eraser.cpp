// Cost of testing one eraser rectangle: the worker's grid keeps it to the strokes in the cells the
// rectangle touches, so it follows how crowded that spot is, not how many strokes the page holds
// (10000 strokes here crowd about 70 into every cell).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <memory>

#include "gesture/collision_calculator_executor4_object.h"
#include "graphic/f_graphic_trace.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"

namespace {

// `count` short local strokes spread evenly over a 1600 x 900 canvas, each with 20 points.
CollisionCalculatorExecutor4Object::TracePoints makeStrokes(int count) {
    CollisionCalculatorExecutor4Object::TracePoints traces;
    const auto me = GlobalDataManager::instance().currentUserInfo;
    const int columns = static_cast<int>(std::ceil(std::sqrt(count * 16.0 / 9.0)));
    for (int k = 0; k < count; ++k) {
        const double x0 = 1600.0 * (k % columns) / columns;
        const double y0 = 900.0 * (static_cast<double>(k / columns) * columns / count);
        QList<PenPoint> points;
        for (int i = 0; i < 20; ++i)
            points.append(PenPoint(QPointF((x0 + i) / 1600.0, (y0 + i % 3) / 900.0)));
        auto t = std::make_shared<FGraphicTrace>();
        t->gid = QStringLiteral("t%1").arg(k);
        t->userInfo = me->clone();
        t->setPointList(points);
        t->setTransformedPointList();
        std::vector<QPointF> relative;
        for (const PenPoint& p : points) relative.push_back(p.point);
        traces.emplace_back(t, std::move(relative));
    }
    return traces;
}

void BM_OneEraserRectangle(benchmark::State& state) {
    auto page = FPage::create();
    CollisionCalculatorExecutor4Object worker(
        std::make_shared<const CollisionCalculatorExecutor4Object::TracePoints>(
            makeStrokes(static_cast<int>(state.range(0)))),
        page);
    // A rectangle in an empty stretch between strokes: the candidates are tested, none is hit.
    const DirtyRect rect(803, 451, 829, 485);
    for (auto _ : state) {
        worker.start();
        worker.addRect(rect);
        worker.stop();  // tests what is pending at once
    }
}
BENCHMARK(BM_OneEraserRectangle)->Arg(100)->Arg(10000);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    auto& gdm = GlobalDataManager::instance();
    gdm.drawerWidth = 1600;
    gdm.drawerHeight = 900;
    gdm.boardWidth = 1600;
    gdm.boardHeight = 900;
    gdm.currentUserInfo = FUserInfo::create("me", FRoleType::owner, "Me");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
