#pragma once

#include "action/f_action_draw_hexagon.h"
#include "painter/f_action_drawer/f_action_shape_drawer.h"

// The drawer of hexagons.
class FActionHexagonDrawer : public FActionShapeDrawerOf<FActionDrawHexagon> {
public:
    explicit FActionHexagonDrawer(DrawerContext* painter);
};
