/*
 * Turns a drag into a capsule. applyPoints passes on a complete pair of points, ShapeDragGeometry
 * works out the rectangle between them, and the capsule graphic takes that rectangle in one call.
 */
#include "action/f_action_draw_capsule.h"

#include "action/shape_drag_geometry.h"
#include "graphic/f_graphic_capsule.h"
#include "message/kiv_drawer_draw_capsule_data.h"
#include "message/kiv_drawer_draw_capsule_msg.h"
#include "message/kiv_drawer_message_type.h"

FActionDrawCapsule::FActionDrawCapsule(const std::shared_ptr<FPage>& page) : ShapeDrawingAction(page) {}

ShapeDrawingAction::MessageIds FActionDrawCapsule::messageIds() const {
    using T = KIVDrawerMessageType;
    return {T::drawcapsule_start, T::drawcapsule_doing,      T::drawcapsule_end,          T::drawcapsule_undo,
            T::drawcapsule_redo,  T::drawcapsule_invalidate, T::drawcapsule_namelabel_add};
}

void FActionDrawCapsule::sendKIVDrawerMessage(int messageType) {
    postShapeMessage<KIVDrawerDrawCapsuleMsg, KIVDrawerDrawCapsuleData>(messageType);
}

void FActionDrawCapsule::calculateCapsuleWithPoint(QPointF start, QPointF end) {
    // Without a capsule graphic there is nothing to reshape, and the points are dropped.
    if (const auto capsule = graphicAs<FGraphicCapsule>()) {
        capsule->setCapsuleRect(ShapeDragGeometry::capsuleRect(start, end));
    }
}

void FActionDrawCapsule::applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) {
    // One point does not span a rectangle, so a call with a single point leaves the capsule
    // unchanged.
    if (start && end) calculateCapsuleWithPoint(*start, *end);
}
