/*
 * Binds the shared shape steps to FActionDrawCircle, so the class adds nothing but its
 * constructor.
 */
#pragma once

#include "action/f_action_draw_circle.h"
#include "painter/f_action_drawer/shape_action_drawer.h"

// The drawer of circles.
class FActionDrawCircleDrawer : public ShapeActionDrawerOf<FActionDrawCircle> {
public:
    explicit FActionDrawCircleDrawer(DrawerContext* painter);
};
