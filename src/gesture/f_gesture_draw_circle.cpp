/*
 * Sets the shared drag gesture up for circles.
 */
#include "gesture/f_gesture_draw_circle.h"

#include "graphic/f_graphic_circle.h"
#include <algorithm>
#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"

FGestureDrawCircle::FGestureDrawCircle()
    : DragShapeGesture(FActionType::action_drawcircle, FGraphicType::typeCircle, Feed::endAfterArming, true) {}

bool FGestureDrawCircle::isTooSmall(FGraphic& graphic) const {
    const auto* circle = dynamic_cast<const FGraphicCircle*>(&graphic);
    if (!circle) return true;
    // The shorter drawer side scales the radius: 0.01 on a 1600 by 900 drawer is 9 px, too small.
    return ShapeSizes::below(circle->radius * std::min(ShapeSizes::drawerW(), ShapeSizes::drawerH()), 10);
}
