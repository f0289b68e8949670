/*
 * Hands the shared shape drawer the message types of the capsule's stages.
 */
#include "painter/f_action_drawer/f_action_capsule_drawer.h"

#include "message/kiv_drawer_message_type.h"

namespace {

ShapeActionDrawer::Steps capsuleSteps() {
    using T = KIVDrawerMessageType;
    ShapeActionDrawer::Steps s;
    s.start = T::drawcapsule_start;
    s.doing = T::drawcapsule_doing;
    s.end = T::drawcapsule_end;
    s.undo = T::drawcapsule_undo;
    s.redo = T::drawcapsule_redo;
    s.invalidate = T::drawcapsule_invalidate;
    s.nameLabel = T::drawcapsule_namelabel_add;
    // Arrow lines and circles use the end step here; capsules keep a step of their own. The log
    // fields stay at their defaults.
    s.invalidateStep = FDrawerType::invalidate;
    return s;
}

}  // namespace

FActionCapsuleDrawer::FActionCapsuleDrawer(DrawerContext* painter)
    : ShapeActionDrawerOf<FActionDrawCapsule>(painter, capsuleSteps()) {}
