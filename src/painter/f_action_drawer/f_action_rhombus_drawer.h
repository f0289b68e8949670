#pragma once

#include "action/f_action_draw_rhombus.h"
#include "painter/f_action_drawer/f_action_shape_drawer.h"

// The drawer of rhombi.
class FActionRhombusDrawer : public FActionShapeDrawerOf<FActionDrawRhombus> {
public:
    explicit FActionRhombusDrawer(DrawerContext* painter);
};
