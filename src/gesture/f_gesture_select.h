#pragma once

#include <QObject>
#include <QPointF>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "action/f_action_select.h"
#include "gesture/f_gesture.h"
#include "gesture/f_gesture_select_listener.h"
#include "gesture/f_gesture_transform_all.h"
#include "gesture/f_selected_touch_process.h"
#include "gesture/f_un_selected_touch_process.h"

// The selection tool: a lasso without a selection; with one, drags inside its frame move, scale
// or rotate it, and a press outside clears it and starts a new lasso.
class FGestureSelect : public FGesture {
public:
    explicit FGestureSelect(QObject* context = nullptr);
    ~FGestureSelect() override;

    double circleLength = 30.0;
    double circleRadius = 5.0;
    std::shared_ptr<FGestureTransformAll> gestureTransformAll;
    // The lasso while drawn, then the selection; none without a selection.
    std::shared_ptr<FActionSelect> selectAction;
    FSelectedTouchProcess selectedTouchProcess;
    FUnSelectedTouchProcess unSelectedTouchProcess;
    // Not owned; each outlives the gesture (the screen's controller).
    std::vector<FGestureSelectListener*> listeners;
    bool isMidpointScaling = false;
    // Canvas position of every pointer that is down.
    std::map<int, QPointF> pointerPositions;
    std::set<int> activePointers;

    bool onTouchEvent(const PointerEvent& event, QObject* context) override;
    void stop() override;

    void selectedGraphics();
    void unSelectedAll();
    void endAction();
    void startAction();
    void onAction();
    void updateSelectedGraphics();
    [[nodiscard]] static double getRotateAngle(QPointF a, QPointF b, QPointF c);
    [[nodiscard]] int getPointerCount() const { return static_cast<int>(pointerPositions.size()); }

    // The frame of the current selection, or none.
    [[nodiscard]] std::shared_ptr<FGraphicSelected> frame() const;

private:
    bool onTouchDown(const PointerEvent& event);
    bool onTouchMove(const PointerEvent& event);
    bool onTouchUp(const PointerEvent& event);
    // Listener calls go through copies: a listener may change the list or the selection.
    template <class Fn>
    void notify(Fn&& fn) {
        const auto copy = listeners;
        for (FGestureSelectListener* l : copy) {
            if (l) fn(*l);
        }
    }
    friend class FSelectedTouchProcess;
    friend class FUnSelectedTouchProcess;
};
