/*
 * Turns a drag into a straight line by writing its two end points directly into the line graphic.
 * No geometry helper is needed, and either end can be set without the other.
 */
#include "action/f_action_draw_line.h"

#include "graphic/f_graphic_line.h"
#include "message/kiv_drawer_draw_line_data.h"
#include "message/kiv_drawer_draw_line_msg.h"
#include "message/kiv_drawer_message_type.h"

FActionDrawLine::FActionDrawLine(const std::shared_ptr<FPage>& page) : ShapeDrawingAction(page) {}

ShapeDrawingAction::MessageIds FActionDrawLine::messageIds() const {
    using T = KIVDrawerMessageType;
    return {T::drawline_start, T::drawline_doing,      T::drawline_end,          T::drawline_undo,
            T::drawline_redo,  T::drawline_invalidate, T::drawline_namelabel_add};
}

void FActionDrawLine::sendKIVDrawerMessage(int messageType) {
    postShapeMessage<KIVDrawerDrawLineMsg, KIVDrawerDrawLineData>(messageType);
}

void FActionDrawLine::applyPoints(const std::optional<QPointF>& start, const std::optional<QPointF>& end) {
    const auto line = graphicAs<FGraphicLine>();
    if (!line) return;
    // Both arrays get the same value, so an earlier transformed position does not outlive a newly
    // dragged end point.
    if (start) line->points[0] = line->transformedPoints[0] = *start;
    if (end) line->points[1] = line->transformedPoints[1] = *end;
}
