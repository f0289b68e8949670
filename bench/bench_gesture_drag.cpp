// From one pointer move to the frame that repaints its dirty area, through the gestures: a live
// pen stroke and a dragged selection, on pages of N finished strokes. Neither may grow much with N.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <vector>

#include "action/f_action_app_generator.h"
#include "action/f_action_select.h"
#include "action/f_action_type.h"
#include "gesture/f_gesture_dispatcher.h"
#include "gesture/f_gesture_select.h"
#include "gesture/f_gesture_set.h"
#include "gesture/f_gesture_trace.h"
#include "gesture/tool_index.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_selected.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/pen/pen_point.h"
#include "graphic/pen/pen_type.h"
#include "message/kiv_drawer_message_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/custom_painter/empty_bg_drawable.h"
#include "support/bench_page.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/redraw_task_queue.h"
#include "ui/whiteboard_screen_interface.h"

namespace {

struct Board : bench::BenchPage {
    FGestureDispatcher dispatcher;
    qint64 time = 1000;

    explicit Board(int strokes) : BenchPage(strokes) {
        auto me = FUserInfo::create("me", FRoleType::owner, "Me");
        GlobalDataManager::instance().currentUserInfo = me;
        dispatcher.userInfo = me;
        for (const auto& g : GestureSet::build(nullptr, nullptr)) dispatcher.addGesture(g);
        dispatcher.attachPage(page);
    }

    void send(PointerEvent::Kind kind, QPointF at) {
        PointerEvent e;
        e.kind = kind;
        e.position = at;
        time += 16;
        e.timeStamp = time;
        dispatcher.onTouchEvent(e);
    }
    void paint() { show(); }
};

void BM_LiveStrokeMove(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    board.dispatcher.setActiveGesture(ToolIndices::codeOf(ToolIndex::multiTouch));
    auto pen = std::dynamic_pointer_cast<FGestureTrace>(board.dispatcher.activeGesture());
    pen->color = Qt::red;
    pen->size = 4;
    int step = 0;
    const auto startStroke = [&] {
        board.send(PointerEvent::Kind::down, {600, 300});
        board.paint();
    };
    startStroke();
    for (auto _ : state) {
        // A stroke of bounded length, so every figure measures the same kind of move.
        if (++step % 200 == 0) {
            state.PauseTiming();
            board.send(PointerEvent::Kind::up, {600, 300});
            board.paint();
            startStroke();
            state.ResumeTiming();
        }
        const double t = (step % 200) * 0.2;
        board.send(PointerEvent::Kind::move, {600 + 100 * std::sin(t), 300 + 60 * std::cos(t * 1.3)});
        board.paint();
        benchmark::DoNotOptimize(board.screen.target.constBits());
    }
}

void BM_SelectionDrag(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    board.dispatcher.setActiveGesture(ToolIndices::codeOf(ToolIndex::select));
    auto select = std::dynamic_pointer_cast<FGestureSelect>(board.dispatcher.activeGesture());
    // One stroke of the page, selected as a lasso would leave it.
    auto lasso = std::dynamic_pointer_cast<FActionSelect>(FActionAppGenerator::generateActionWithUserInfo(
        board.page, FActionType::action_select, select->userInfo));
    lasso->sendToRemote = false;
    lasso->selectedList.append(board.page->graphicManager->drawingList.front());
    select->selectAction = lasso;
    select->selectedGraphics();
    board.paint();
    const auto centre = select->frame()->getCornerPoint(8).value();
    board.send(PointerEvent::Kind::down, centre);
    board.paint();
    int step = 0;
    for (auto _ : state) {
        // Back and forth, so the selection stays on the canvas.
        const double dx = (step++ % 40 < 20) ? 3 : -3;
        const QPointF at = select->frame()->getCornerPoint(8).value() + QPointF(dx, 0);
        board.send(PointerEvent::Kind::move, at);
        board.paint();
        benchmark::DoNotOptimize(board.screen.target.constBits());
    }
    board.send(PointerEvent::Kind::up, select->frame()->getCornerPoint(8).value());
}

BENCHMARK(BM_LiveStrokeMove)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectionDrag)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The painter and the gestures log every step; writing that out would be most of what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
