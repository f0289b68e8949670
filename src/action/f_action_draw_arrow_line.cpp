/*
 * Turns a drag into an arrow line whose point 0 is the start and point 1 the end. The other
 * overrides give the base class this shape's message ids and message types.
 */
#include "action/f_action_draw_arrow_line.h"

#include "graphic/f_graphic_arrow_line.h"
#include "message/kiv_drawer_draw_arrow_line_data.h"
#include "message/kiv_drawer_draw_arrow_line_msg.h"
#include "message/kiv_drawer_message_type.h"

FActionDrawArrowLine::FActionDrawArrowLine(const std::shared_ptr<FPage>& page) : ShapeDrawingAction(page) {}

ShapeDrawingAction::MessageIds FActionDrawArrowLine::messageIds() const {
    using T = KIVDrawerMessageType;
    // The list fills MessageIds by position, so a new or moved id must keep this order.
    return {T::drawarrowline_start,        T::drawarrowline_doing, T::drawarrowline_end,
            T::drawarrowline_undo,         T::drawarrowline_redo,  T::drawarrowline_invalidate,
            T::drawarrowline_namelabel_add};
}

void FActionDrawArrowLine::sendKIVDrawerMessage(int messageType) {
    postShapeMessage<KIVDrawerDrawArrowLineMsg, KIVDrawerDrawArrowLineData>(messageType);
}

void FActionDrawArrowLine::applyPoints(const std::optional<QPointF>& start,
                                       const std::optional<QPointF>& end) {
    // The two ends are independent: a call carrying just an end moves point 1 and leaves point 0
    // where it was.
    const auto arrow = graphicAs<FGraphicArrowLine>();
    if (!arrow) return;
    if (start) arrow->setPathPoint(0, *start);
    if (end) arrow->setPathPoint(1, *end);
}
