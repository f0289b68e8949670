#pragma once

#include "action/f_action_draw_rect.h"
#include "painter/f_action_drawer/f_action_shape_drawer.h"

// The drawer of rectangles.
class FActionDrawRectDrawer : public FActionShapeDrawerOf<FActionDrawRect> {
public:
    explicit FActionDrawRectDrawer(DrawerContext* painter);
};
