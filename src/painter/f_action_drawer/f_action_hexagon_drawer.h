/*
 * Binds the shared shape steps to FActionDrawHexagon; the only member it adds is a constructor.
 */
#pragma once

#include "action/f_action_draw_hexagon.h"
#include "painter/f_action_drawer/shape_action_drawer.h"

// The drawer of hexagons.
class FActionHexagonDrawer : public ShapeActionDrawerOf<FActionDrawHexagon> {
public:
    explicit FActionHexagonDrawer(DrawerContext* painter);
};
