#pragma once

#include "action/f_action_draw_line.h"
#include "painter/f_action_drawer/shape_action_drawer.h"

// The drawer of straight lines.
class FActionLineDrawer : public ShapeActionDrawerOf<FActionDrawLine> {
public:
    explicit FActionLineDrawer(DrawerContext* painter);
};
