/*
 * Sets the shared drag gesture up for capsules and checks width and height separately.
 */
#include "gesture/f_gesture_draw_capsule.h"

#include "graphic/f_graphic_capsule.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"

FGestureDrawCapsule::FGestureDrawCapsule()
    : DragShapeGesture(FActionType::action_drawcapsulerect, FGraphicType::typeCapsuleRect, Feed::startEndEveryMove, false) {}

bool FGestureDrawCapsule::isTooSmall(FGraphic& graphic) const {
    const auto* capsule = dynamic_cast<const FGraphicCapsule*>(&graphic);
    if (!capsule) return true;
    // Sizes are fractions of the drawer: 0.005 of a 1600 px width is 8 px, too small however tall.
    return ShapeSizes::below(capsule->rect.width() * ShapeSizes::drawerW(), 10) ||
           ShapeSizes::below(capsule->rect.height() * ShapeSizes::drawerH(), 10);
}
