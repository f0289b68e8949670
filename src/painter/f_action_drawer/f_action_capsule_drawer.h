#pragma once

#include "action/f_action_draw_capsule.h"
#include "painter/f_action_drawer/f_action_shape_drawer.h"

// The drawer of capsules.
class FActionCapsuleDrawer : public FActionShapeDrawerOf<FActionDrawCapsule> {
public:
    explicit FActionCapsuleDrawer(DrawerContext* painter);
};
