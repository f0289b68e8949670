#pragma once

#include <QStringList>
#include <memory>

#include "action/f_action_app_generator.h"
#include "action/f_action_select.h"
#include "action/f_action_type.h"
#include "gesture/f_gesture_select.h"
#include "gesture/f_gesture_select_listener.h"
#include "gesture/gesture_test_support.h"
#include "graphic/f_graphic_selected.h"
#include "graphic/f_graphic_type.h"
#include "graphic/f_graphic_app_generator.h"

namespace gesturetest {

// Records the listener calls in order.
class RecordingSelectListener : public FGestureSelectListener {
public:
    QStringList calls;
    std::shared_ptr<FActionSelect> lastSelected;
    void onSelected(const std::shared_ptr<FActionSelect>& s, FGestureSelect*) override {
        calls << "selected";
        lastSelected = s;
    }
    void onUnSelect(const std::shared_ptr<FActionSelect>& s) override { calls << (s ? "unselect" : "unselect:none"); }
    void onShow(const std::shared_ptr<FActionSelect>&) override { calls << "show"; }
    void onHide(const std::shared_ptr<FActionSelect>&) override { calls << "hide"; }
    [[nodiscard]] int count(const QString& call) const { return static_cast<int>(calls.count(call)); }
};

// Draws a rectangle with the rectangle tool from canvas (x0, y0) to (x1, y1) and drains.
inline void drawRect(GestureRig& rig, QPointF a, QPointF b) {
    rig.dispatcher.setActiveGesture(11);
    rig.down(a.x(), a.y());
    rig.move(a.x() + 1, a.y());
    rig.move(b.x(), b.y());
    rig.up(b.x(), b.y());
    rig.drain();
}

// A selection of the page's graphics whose frame is exactly `frameRect` (canvas pixels), made the
// selection gesture's current one.
inline std::shared_ptr<FActionSelect> selectWithFrame(GestureRig& rig, FGestureSelect& gesture, const DirtyRect& frameRect) {
    auto s = std::dynamic_pointer_cast<FActionSelect>(
        FActionAppGenerator::generateActionWithUserInfo(rig.page, FActionType::action_select, rig.me));
    s->sendToRemote = false;
    for (const auto& g : rig.graphics()) s->selectedList.append(g);
    auto frame = std::make_shared<FGraphicSelected>();
    frame->setCircleRadius();
    FGraphicSelected::circleLength = 30.0;
    frame->setSelectedRect(frameRect);
    s->setSelectedUI(frame);
    gesture.selectAction = s;
    rig.page->graphicManager->addGraphic(frame);
    return s;
}

}  // namespace gesturetest
