#pragma once

#include <map>
#include <memory>

#include "action/f_action_draw_trace.h"
#include "gesture/f_gesture_trace.h"
#include "graphic/f_graphic_trace.h"
#include "platform/json_qstring.h"

// The freehand pen: every pointer that goes down draws its own stroke until its own up.
class FGestureDrawTrace : public FGestureTrace {
public:
    FGestureDrawTrace();

    std::map<int, FActionDrawTracePtr> actionsByPointer;
    // Handed to the trace's modify; keeps its entries between strokes.
    ordered_json attributes = ordered_json::object();

    bool onTouchEvent(const PointerEvent& event, QObject* context) override;
    // Both end every running stroke.
    void start() override;
    void stop() override;

    void handlePointerDown(const PointerEvent& event, int pointerId);
    void handlePointerMove(const PointerEvent& event);
    // A cancel ends the stroke where it was last drawn.
    void handlePointerUp(const PointerEvent& event, int pointerId);
    void configurePenAttributes(FGraphicTrace& trace, const PointerEvent& down);

private:
    void endAll();
};
