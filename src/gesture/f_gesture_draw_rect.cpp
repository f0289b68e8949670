/*
 * Sets the shared drag gesture up for rectangles, drawn as quadrilateral graphics.
 */
#include "gesture/f_gesture_draw_rect.h"

#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"
#include "graphic/polygon_graphic.h"

FGestureDrawRect::FGestureDrawRect()
    : DragShapeGesture(FActionType::action_drawrect, FGraphicType::typeQuadrilateral, Feed::endAfterArming, true) {}

bool FGestureDrawRect::isTooSmall(FGraphic& graphic) const {
    const auto* polygon = dynamic_cast<const PolygonGraphic*>(&graphic);
    if (!polygon) return true;
    // Each axis uses its own drawer side; a 30 by 1 px rectangle measures 62 and is kept.
    return ShapeSizes::below(ShapeSizes::perimeter(polygon->points, ShapeSizes::drawerW(), ShapeSizes::drawerH()), 40);
}
