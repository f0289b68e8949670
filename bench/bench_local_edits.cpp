// The cost of local edits against the number of strokes on the page (N = 100, 1,000, 10,000 strokes
// of 30 points): undo and redo of one stroke, delete and its undo, one rectangle erasure, one drag
// step of a selected stroke and one colour preview, each from its drawer messages to the frame that
// shows it on a canvas that keeps its pixels, each against its limit (`x_limit`): painting, the way
// the board paints a stroke (its own outliner and coverage raster, clipped), just the strokes with
// segments near the areas it repainted, found beforehand.
// Then a live-stroke step whose dirty area is 64 x 64 pixels against compositing the whole canvas,
// and a full redraw.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "action/f_action.h"
#include "action/f_action_app_generator.h"
#include "action/f_action_delete.h"
#include "action/f_action_draw_trace.h"
#include "action/f_action_modify_graphic.h"
#include "action/f_action_rect_erasure.h"
#include "action/f_action_transform_graphic.h"
#include "action/f_action_type.h"
#include "gesture/f_gesture_rect_erasure.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_selected.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/pen/pen_point.h"
#include "graphic/pen/pen_type.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/custom_painter/empty_bg_drawable.h"
#include "platform/wb_matrix.h"
#include "support/bench_page.h"
#include "support/bench_run.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/redraw_task_queue.h"
#include "ui/whiteboard_screen_interface.h"

namespace {

using bench::kCanvas;
using bench::pageStroke;

struct Board : bench::BenchPage {
    FUserInfoPtr me = FUserInfo::create("me", FRoleType::owner, "Me");

    explicit Board(int count) : BenchPage(count) {
        screen.keepPixels = true;
        GlobalDataManager::instance().currentUserInfo = me;
        // A board in use: the first repaints after a background change cover the whole board (the
        // dirty-rectangle generations start from it); they are behind it here.
        for (int i = 0; i < 3; ++i) (void)painter.getCurrentDirtyRectsByRect(DirtyRect(0, 0, 1, 1));
    }

    // A stroke near the middle of the drawing order, where an edit has strokes under and over it,
    // at the same place for every N (places repeat every 1,000 strokes).
    FGraphicTracePtr middle() const { return strokes[strokes.size() / 2 / 1000 * 1000 + 50]; }
    template <class A>
    std::shared_ptr<A> action(int type) {
        return std::dynamic_pointer_cast<A>(
            FActionAppGenerator::instanceApp().generateUnfiledAction(type, page, me));
    }
};

// Process CPU time, so that work on other threads counts.
double cpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// The limit of a partial repaint: for each of `steps` runs of `step` (untimed here), the strokes
// with segments near the areas its frames repainted, found once; then CPU microseconds per step to
// paint just those through their own paint, clipped to each area.
template <class Step>
double limitMicros(Board& board, int steps, Step&& step) {
    std::vector<std::vector<Board::AreaStrokes>> perStep;
    std::vector<DirtyRect> areas;
    board.screen.areas = &areas;
    for (int i = 0; i < steps; ++i) {
        areas.clear();
        step(i);
        perStep.push_back(board.strokesNear(areas));
    }
    board.screen.areas = nullptr;
    QImage image = board.screen.target.copy();
    int runs = 0;
    const double start = cpuMicros();
    do {
        for (const auto& s : perStep) Board::paintAreas(image, s);
        runs += steps;
    } while (cpuMicros() - start < 20000);
    benchmark::DoNotOptimize(image.constBits());
    return (cpuMicros() - start) / runs;
}

// Reports the step's own CPU time against the limit (`spent` microseconds over the iterations).
void reportAgainstLimit(benchmark::State& state, double spent, double limit) {
    const double perStep =
        spent / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["limit_us"] = limit;
    state.counters["x_limit"] = limit > 0 ? perStep / limit : 0.0;
}

void BM_UndoRedoOneStroke(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    auto trace = std::make_shared<FActionDrawTrace>(board.page);
    trace->graphic = board.middle();
    const auto step = [&](int i) {
        board.painter.requestDraw(std::make_shared<KIVDrawerDrawTraceMsg>(
            i % 2 == 0 ? KIVDrawerMessageType::drawtrace_undo : KIVDrawerMessageType::drawtrace_redo, trace));
        board.show();
    };
    const double limit = limitMicros(board, 2, step);
    int i = 0;
    const double start = cpuMicros();
    for (auto _ : state) step(i++);
    reportAgainstLimit(state, cpuMicros() - start, limit);
}

// Deleting one stroke, then undoing and redoing that delete in turn.
void BM_DeleteOneStroke(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    auto del = board.action<FActionDelete>(FActionType::action_delete);
    del->sendToRemote = false;
    del->graphics = {board.middle()};
    del->start();
    del->doing();
    del->end();
    board.show();
    const auto step = [&](int i) {
        if (i % 2 == 0) {
            del->undo();
        } else {
            del->redo();
        }
        board.show();
    };
    const double limit = limitMicros(board, 2, step);
    int i = 0;
    const double start = cpuMicros();
    for (auto _ : state) step(i++);
    reportAgainstLimit(state, cpuMicros() - start, limit);
}

// One eraser stroke that erases `range(1)` of the local user's strokes, from its start at the
// middle stroke to the frame that shows its end; the erasure's own undo shows them again, untimed.
// The path is a zigzag of 20-pixel steps, as long as it must be to cross that many strokes; of the
// strokes it crosses, the first in drawing order are the local user's and the rest a peer's (which
// the eraser does not reach), so it erases exactly that many. Every other stroke is the local
// user's, so each one near the path gets the precise test.
void BM_RectErasure(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    const int erased = static_cast<int>(state.range(1));
    const FUserInfoPtr peer = FUserInfo::create("peer", FRoleType::participant, "Peer");
    for (const auto& g : board.strokes) g->userInfo = board.me->authorRecord();
    const DirtyRect target = board.middle()->getBound();
    const QPointF from((target.left + target.right) / 2, (target.top + target.bottom) / 2);
    // Step i of the path: rightwards, and back leftwards 34 pixels (the eraser's height) lower at
    // the canvas edge.
    const auto pathPoint = [&](int i) {
        const double span = kCanvas.width() - 40;
        const double run = from.x() - 20 + 20.0 * i;
        const int row = static_cast<int>(run / span);
        const double along = std::fmod(run, span);
        const double x = 20 + (row % 2 == 0 ? along : span - along);
        return QPointF(x, 20 + std::fmod(from.y() - 20 + 34.0 * row, kCanvas.height() - 40));
    };
    // The drawer queue's pass, then the frames it asked for: none after the start, which repaints
    // nothing (BenchPage::show paints at least one).
    const auto pass = [&] {
        board.drain();
        const auto& redraws = board.screen.redraws;
        if (redraws.size() > 0 || redraws.shouldRedraw || redraws.shouldResize)
            board.screen.frames(board.painter);
    };
    int steps = 4;
    std::shared_ptr<FActionRectErasure> last;
    // CPU microseconds of the start steps (the workers made over the page's strokes).
    double startSpent = 0;
    const auto erasure = [&](int) {
        const double start = cpuMicros();
        last = board.action<FActionRectErasure>(FActionType::action_recterasure);
        last->sendToRemote = false;
        last->setErasureSize(FGestureRectErasure::eraserIconWidth, FGestureRectErasure::eraserIconHeight);
        last->start(pathPoint(0));
        pass();
        startSpent += cpuMicros() - start;
        for (int i = 1; i < steps; ++i) {
            last->doing(pathPoint(i));
            pass();
        }
        last->end();
        pass();
    };
    // The erasure is undone and dropped (on the board it would wait in the history).
    const auto restore = [&] {
        last->undo();
        board.show();
        last.reset();
    };
    // The shortest path (doubling) that crosses enough strokes.
    std::vector<FGraphicPtr> crossed;
    for (;; steps *= 2) {
        erasure(0);
        crossed.assign(last->erasedGraphics.begin(), last->erasedGraphics.end());
        restore();
        if (static_cast<int>(crossed.size()) >= erased || steps > 4096) break;
    }
    // Of those, the first in drawing order stay the local user's.
    int kept = 0;
    for (const auto& g : board.page->graphicManager->drawingList) {
        if (std::find(crossed.begin(), crossed.end(), g) != crossed.end() && ++kept > erased)
            g->userInfo = peer->authorRecord();
    }

    const double limit = limitMicros(board, 1, erasure);
    if (static_cast<int>(last->erasedGraphics.size()) != erased) {
        state.SkipWithError("the erasure did not erase the strokes it was set up for");
        return;
    }
    restore();
    double spent = 0;
    startSpent = 0;
    for (auto _ : state) {
        const double start = cpuMicros();
        erasure(0);
        spent += cpuMicros() - start;
        state.PauseTiming();
        restore();
        state.ResumeTiming();
    }
    state.counters["steps"] = steps;
    state.counters["start_us"] =
        startSpent / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    reportAgainstLimit(state, spent, limit);
}

// One pointer move of a drag of the middle stroke.
void BM_DragStepOfOneStroke(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    auto drag = board.action<FActionTransformGraphic>(FActionType::action_transformgraphic);
    drag->sendToRemote = false;
    drag->graphics = {board.middle()};
    drag->transType = TransformType::translate;
    // The selection frame around the stroke, as the selection leaves it.
    drag->selectedUI = std::make_shared<FGraphicSelected>();
    drag->selectedUI->setSelectedRect(board.middle()->getBound());
    drag->start();
    board.show();
    double dx = 1;
    for (auto _ : state) {
        drag->doing(WbMatrix::translation(dx, 0));
        board.show();
        dx = -dx;
    }
}

// One step of a colour preview on the middle stroke.
void BM_ColourPreviewOfOneStroke(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    auto modify = board.action<FActionModifyGraphic>(FActionType::action_modifygraphic);
    modify->sendToRemote = false;
    modify->graphics = {board.middle()};
    modify->start();
    board.show();
    const ordered_json red = modify->applyColorToGraphics(Qt::red);
    const ordered_json blue = modify->applyColorToGraphics(Qt::blue);
    const auto step = [&](int i) {
        modify->doing(i % 2 == 0 ? red : blue);
        board.show();
    };
    const double limit = limitMicros(board, 2, step);
    int i = 0;
    const double start = cpuMicros();
    for (auto _ : state) step(i++);
    reportAgainstLimit(state, cpuMicros() - start, limit);
}

// A live-stroke frame whose dirty area is 64 x 64 pixels (range 1) against the same frame
// compositing the whole canvas (range 0), at 1,000 strokes.
void BM_LiveStrokeFrame(benchmark::State& state) {
    Board board(1000);
    board.screen.keepPixels = state.range(0) == 1;
    auto live = pageStroke(7);
    live->gid = QStringLiteral("live");
    live->inProgress = true;
    live->kind = FGraphic::kindInProgress;
    board.page->graphicManager->addGraphic(live);
    const DirtyRect area(600, 300, 664, 364);
    for (auto _ : state) {
        board.screen.setupRectList({area}, FDrawerType::doing, live, QPainter::CompositionMode_Source, false,
                                   FRedrawModel::emptyList(), FRedrawModel::emptyList(), board.page, false);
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

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}
// Pages of 1,000 and 10,000 strokes, 1, 20 and 200 of them erased; a short run leaves out the
// larger page (each erased count builds and paints a page of its own).
void erasures(benchmark::internal::Benchmark* b) {
    b->ArgNames({"strokes", "erased"})->Unit(benchmark::kMicrosecond);
    for (int strokes : {1000, 10000}) {
        if (strokes == 10000 && bench::shortRun()) continue;
        for (int erased : {1, 20, 200}) b->Args({strokes, erased});
    }
}
BENCHMARK(BM_UndoRedoOneStroke)->Apply(sizes);
BENCHMARK(BM_DeleteOneStroke)->Apply(sizes);
BENCHMARK(BM_RectErasure)->Apply(erasures);
BENCHMARK(BM_DragStepOfOneStroke)->Apply(sizes);
BENCHMARK(BM_ColourPreviewOfOneStroke)->Apply(sizes);
BENCHMARK(BM_LiveStrokeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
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
