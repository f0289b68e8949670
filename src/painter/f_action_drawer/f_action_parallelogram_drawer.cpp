/*
 * Configures the shared shape drawer for parallelograms: one Steps record holds the message ids,
 * and the constructor passes it to the base class.
 */
#include "painter/f_action_drawer/f_action_parallelogram_drawer.h"

#include "message/kiv_drawer_message_type.h"

namespace {

ShapeActionDrawer::Steps parallelogramSteps() {
    using T = KIVDrawerMessageType;
    ShapeActionDrawer::Steps s;
    s.start = T::drawparallelogram_start;
    s.doing = T::drawparallelogram_doing;
    s.end = T::drawparallelogram_end;
    s.undo = T::drawparallelogram_undo;
    s.redo = T::drawparallelogram_redo;
    s.invalidate = T::drawparallelogram_invalidate;
    s.nameLabel = T::drawparallelogram_namelabel_add;
    // Invalidation is repainted with its own drawer type; logKind and logPrefix are not set and
    // keep their defaults.
    s.invalidateStep = FDrawerType::invalidate;
    return s;
}

}  // namespace

FActionParallelogramDrawer::FActionParallelogramDrawer(DrawerContext* painter)
    : ShapeActionDrawerOf<FActionDrawParallelogram>(painter, parallelogramSteps()) {}
