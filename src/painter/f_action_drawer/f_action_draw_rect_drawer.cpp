/*
 * Configures the shared shape drawer for rectangles: the constructor builds one Steps record from
 * the drawrect message ids and passes it to the base class.
 */
#include "painter/f_action_drawer/f_action_draw_rect_drawer.h"

#include "message/kiv_drawer_message_type.h"

namespace {

ShapeActionDrawer::Steps rectSteps() {
    using T = KIVDrawerMessageType;
    ShapeActionDrawer::Steps s;
    s.start = T::drawrect_start;
    s.doing = T::drawrect_doing;
    s.end = T::drawrect_end;
    s.undo = T::drawrect_undo;
    s.redo = T::drawrect_redo;
    s.invalidate = T::drawrect_invalidate;
    s.nameLabel = T::drawrect_namelabel_add;
    // An invalidated shape never reached the content picture: showing that picture removes it.
    s.invalidateStep = FDrawerType::end;
    s.logKind = QStringLiteral("rect");
    s.logPrefix = QStringLiteral("---fn");
    return s;
}

}  // namespace

// The record is built afresh and by value for each drawer, so two drawers never share one.
FActionDrawRectDrawer::FActionDrawRectDrawer(DrawerContext* painter)
    : ShapeActionDrawerOf<FActionDrawRect>(painter, rectSteps()) {}
