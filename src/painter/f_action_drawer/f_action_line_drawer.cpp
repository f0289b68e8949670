/*
 * Configures the shared shape drawer for straight lines through one Steps record built from the
 * drawline message ids.
 */
#include "painter/f_action_drawer/f_action_line_drawer.h"

#include "message/kiv_drawer_message_type.h"

namespace {

ShapeActionDrawer::Steps lineSteps() {
    using T = KIVDrawerMessageType;
    ShapeActionDrawer::Steps s;
    s.start = T::drawline_start;
    s.doing = T::drawline_doing;
    s.end = T::drawline_end;
    s.undo = T::drawline_undo;
    s.redo = T::drawline_redo;
    s.invalidate = T::drawline_invalidate;
    s.nameLabel = T::drawline_namelabel_add;
    // An invalidated line is repainted with its own drawer type, not with the end type; the log
    // fields keep their defaults.
    s.invalidateStep = FDrawerType::invalidate;
    return s;
}

}  // namespace

FActionLineDrawer::FActionLineDrawer(DrawerContext* painter)
    : ShapeActionDrawerOf<FActionDrawLine>(painter, lineSteps()) {}
