/*
 * Configures the shared shape drawer for rhombi through one Steps record built from the
 * drawrhombus message ids.
 */
#include "painter/f_action_drawer/f_action_rhombus_drawer.h"

#include "message/kiv_drawer_message_type.h"

namespace {

ShapeActionDrawer::Steps rhombusSteps() {
    using T = KIVDrawerMessageType;
    ShapeActionDrawer::Steps s;
    s.start = T::drawrhombus_start;
    s.doing = T::drawrhombus_doing;
    s.end = T::drawrhombus_end;
    s.undo = T::drawrhombus_undo;
    s.redo = T::drawrhombus_redo;
    s.invalidate = T::drawrhombus_invalidate;
    s.nameLabel = T::drawrhombus_namelabel_add;
    // An invalidated rhombus is repainted with its own drawer type, not with the end type; the log
    // fields keep their defaults.
    s.invalidateStep = FDrawerType::invalidate;
    return s;
}

}  // namespace

FActionRhombusDrawer::FActionRhombusDrawer(DrawerContext* painter)
    : ShapeActionDrawerOf<FActionDrawRhombus>(painter, rhombusSteps()) {}
