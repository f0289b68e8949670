/*
 * Ties the shared shape drawer to the capsule action, adding only a constructor.
 */
#pragma once

#include "action/f_action_draw_capsule.h"
#include "painter/f_action_drawer/shape_action_drawer.h"

// The drawer of capsules.
class FActionCapsuleDrawer : public ShapeActionDrawerOf<FActionDrawCapsule> {
public:
    explicit FActionCapsuleDrawer(DrawerContext* painter);
};
