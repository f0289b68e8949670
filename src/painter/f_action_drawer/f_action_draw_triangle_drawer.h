/*
 * Binds the shared shape steps to FActionDrawTriangle; the only member it adds is a constructor.
 */
#pragma once

#include "action/f_action_draw_triangle.h"
#include "painter/f_action_drawer/shape_action_drawer.h"

// The drawer of triangles.
class FActionDrawTriangleDrawer : public ShapeActionDrawerOf<FActionDrawTriangle> {
public:
    explicit FActionDrawTriangleDrawer(DrawerContext* painter);
};
