#pragma once

#include "action/f_action_draw_line.h"
#include "painter/f_action_drawer/f_action_shape_drawer.h"

// The drawer of straight lines.
class FActionLineDrawer : public FActionShapeDrawerOf<FActionDrawLine> {
public:
    explicit FActionLineDrawer(DrawerContext* painter);
};
