/*
 * Sets the shared drag gesture up for pentagons.
 */
#include "gesture/f_gesture_draw_pentagon.h"

#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"
#include "graphic/polygon_graphic.h"

FGestureDrawPentagon::FGestureDrawPentagon()
    : DragShapeGesture(FActionType::action_drawpentagon, FGraphicType::typePentagon, Feed::endAfterArming, true) {}

bool FGestureDrawPentagon::isTooSmall(FGraphic& graphic) const {
    const auto* polygon = dynamic_cast<const PolygonGraphic*>(&graphic);
    if (!polygon) return true;
    const double w = ShapeSizes::drawerW();
    // With the width on both axes, a vertical step of 0.01 on a 1600 by 900 drawer counts as 16
    // px, not 9.
    return ShapeSizes::below(ShapeSizes::perimeter(polygon->points, w, w), 50);
}
