#pragma once

#include <QPointF>
#include <memory>
#include <vector>

#include "action/action_test_support.h"
#include "action/f_action_app_generator.h"
#include "drawer/drawer_test_support.h"
#include "gesture/f_gesture_dispatcher.h"
#include "gesture/f_gesture_set.h"
#include "gesture/pointer_event.h"
#include "graphic/f_graphic_manager.h"
#include "message/kiv_drawer_message_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "platform/wb_clock.h"
#include "support/test_board.h"

namespace gesturetest {

// A 400 x 200 canvas at (10, 20) in the window, on a 400 x 200 board (size ratio 1), with a page on
// a painter whose queue runs when a test calls drain(), a recording screen and a page listener
// that records what is sent to the peers. The local user's dispatcher holds the full tool set.
struct GestureRig : testsupport::TestBoard {
    static constexpr double kOffX = 10;
    static constexpr double kOffY = 20;

    FGestureDispatcher dispatcher;
    qint64 time = 1000;

    explicit GestureRig(bool withPainter = true) : TestBoard(freshBoard(withPainter)) {
        dispatcher.userInfo = me;
        for (const auto& gesture : GestureSet::build(nullptr, nullptr)) dispatcher.addGesture(gesture);
        dispatcher.attachPage(page);
    }
    ~GestureRig() {
        page->graphicManager->clearAllNameLabel();
        page->setPainter(nullptr);
        WbClock::resetForTest();
        GlobalDataManager::resetForTest();
    }

    template <class G>
    std::shared_ptr<G> gesture(int index) {
        return std::dynamic_pointer_cast<G>(dispatcher.gestures.at(static_cast<size_t>(index)));
    }

    // Events at canvas pixel (x, y); the rig adds the canvas offset.
    bool send(PointerEvent::Kind kind, double x, double y, int pointer = 0,
              PointerEvent::Device device = PointerEvent::Device::mouse, double pressure = 1.0) {
        PointerEvent e;
        e.kind = kind;
        e.position = QPointF(x + kOffX, y + kOffY);
        e.pointer = pointer;
        time += 20;
        e.timeStamp = time;
        e.device = device;
        e.pressure = pressure;
        return dispatcher.onTouchEvent(e, nullptr);
    }
    bool down(double x, double y, int pointer = 0) { return send(PointerEvent::Kind::down, x, y, pointer); }
    bool move(double x, double y, int pointer = 0) { return send(PointerEvent::Kind::move, x, y, pointer); }
    bool up(double x, double y, int pointer = 0) { return send(PointerEvent::Kind::up, x, y, pointer); }
    void drag(QPointF from, QPointF to, int pointer = 0) {
        down(from.x(), from.y(), pointer);
        move((from.x() + to.x()) / 2, (from.y() + to.y()) / 2, pointer);
        move(to.x(), to.y(), pointer);
        up(to.x(), to.y(), pointer);
    }

    // The local user's actions in the history, in order.
    [[nodiscard]] std::vector<FActionPtr> history() const { return page->actionManager->getActions(); }
    [[nodiscard]] std::vector<int> sentTypes() const {
        std::vector<int> types;
        for (const auto& s : listener->sent) types.push_back(s.action->getType());
        return types;
    }
    // The page's graphics without name labels and selection frames, in z order.
    [[nodiscard]] std::vector<FGraphicPtr> graphics() const {
        std::vector<FGraphicPtr> out;
        for (const auto& g : page->graphicManager->drawingList) {
            if (g->kind != FGraphic::kindNameLabel && g->getType() != 7) out.push_back(g);
        }
        return out;
    }

private:
    // The board model and the factories start afresh before the board is made on them.
    static testsupport::BoardBuilder freshBoard(bool withPainter) {
        testsupport::resetBoardModel();
        WbClock::setFixedForTest(1'700'000'000'000);
        auto& g = GlobalDataManager::instance();
        g.canvasOffsetX = kOffX;
        g.canvasOffsetY = kOffY;
        auto builder = testsupport::BoardBuilder()
                           .drawerSize(QSize(400, 200))
                           .boardSize(QSize(400, 200))
                           .localAuthor(FUserInfo::create("me", FRoleType::owner, "Me"))
                           .delegating()
                           .listening()
                           .heldQueue()
                           .contentLayer(QSize(400, 200));
        if (!withPainter) builder.withoutPainterOnPage();
        return builder;
    }
};

}  // namespace gesturetest
