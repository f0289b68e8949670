/*
 * Binds the shared shape steps to FActionDrawRect; the only member it adds is a constructor.
 */
#pragma once

#include "action/f_action_draw_rect.h"
#include "painter/f_action_drawer/shape_action_drawer.h"

// The drawer of rectangles.
class FActionDrawRectDrawer : public ShapeActionDrawerOf<FActionDrawRect> {
public:
    explicit FActionDrawRectDrawer(DrawerContext* painter);
};
