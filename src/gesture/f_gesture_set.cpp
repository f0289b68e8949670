/*
 * Creates the complete list of drawing, erasing, text and selection tools. A gesture's place in
 * the list is its tool index, so moving or inserting an entry changes which tool an index picks.
 * Each call makes new objects, so two lists share no gesture state.
 */
#include "gesture/f_gesture_set.h"

#include "gesture/f_gesture_draw_arrow_line.h"
#include "gesture/f_gesture_draw_capsule.h"
#include "gesture/f_gesture_draw_circle.h"
#include "gesture/f_gesture_draw_hexagon.h"
#include "gesture/f_gesture_draw_line.h"
#include "gesture/f_gesture_draw_parallelogram.h"
#include "gesture/f_gesture_draw_pentagon.h"
#include "gesture/f_gesture_draw_rect.h"
#include "gesture/f_gesture_draw_rhombus.h"
#include "gesture/f_gesture_draw_trace.h"
#include "gesture/f_gesture_draw_triangle.h"
#include "gesture/f_gesture_multi_touch.h"
#include "gesture/f_gesture_rect_erasure.h"
#include "gesture/f_gesture_select.h"
#include "gesture/f_gesture_text_input.h"

namespace GestureSet {
std::vector<FGesturePtr> build(QObject* context, FGestureSelectListener* selectListener) {
    auto select = std::make_shared<FGestureSelect>(context);
    // Done outside the list, because the list holds base pointers through which the listeners
    // cannot be reached.
    if (selectListener) select->listeners.push_back(selectListener);
    // Counting starts at 0: the freehand pen is 0, the rectangle eraser 1, text input 13 and
    // selection 14.
    return {
        std::make_shared<FGestureDrawTrace>(),
        std::make_shared<FGestureRectErasure>(),
        std::make_shared<FGestureDrawLine>(),
        std::make_shared<FGestureMultiTouch>(),
        std::make_shared<FGestureDrawArrowLine>(),
        std::make_shared<FGestureDrawParallelogram>(),
        std::make_shared<FGestureDrawCapsule>(),
        std::make_shared<FGestureDrawRhombus>(),
        std::make_shared<FGestureDrawHexagon>(),
        std::make_shared<FGestureDrawCircle>(),
        std::make_shared<FGestureDrawTriangle>(),
        std::make_shared<FGestureDrawRect>(),
        std::make_shared<FGestureDrawPentagon>(),
        std::make_shared<FGestureTextInput>(context),
        select,
    };
}
}  // namespace GestureSet
