#pragma once

#include "action/f_action_draw_circle.h"
#include "painter/f_action_drawer/f_action_shape_drawer.h"

// The drawer of circles.
class FActionDrawCircleDrawer : public FActionShapeDrawerOf<FActionDrawCircle> {
public:
    explicit FActionDrawCircleDrawer(DrawerContext* painter);
};
