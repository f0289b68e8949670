#pragma once

#include "action/f_action_draw_triangle.h"
#include "painter/f_action_drawer/f_action_shape_drawer.h"

// The drawer of triangles.
class FActionDrawTriangleDrawer : public FActionShapeDrawerOf<FActionDrawTriangle> {
public:
    explicit FActionDrawTriangleDrawer(DrawerContext* painter);
};
