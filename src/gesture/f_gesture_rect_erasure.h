#pragma once

#include <memory>

#include "action/f_action_rect_erasure.h"
#include "gesture/f_gesture_trace.h"

// The rectangle eraser: one erasure action from a down to the next up. It hands the action window
// positions, which the action converts itself.
class FGestureRectErasure : public FGestureTrace {
public:
    std::shared_ptr<FActionRectErasure> erasureAction;

    // Size of the eraser-down cursor icon, the eraser's footprint.
    static constexpr int eraserIconWidth = 26;
    static constexpr int eraserIconHeight = 34;

    bool onTouchEvent(const PointerEvent& event, QObject* context) override;
    void stop() override;

private:
    // Ends the running erasure at most once.
    void endRunning();
};
