#pragma once

#include "action/f_action_draw_pentagon.h"
#include "painter/f_action_drawer/f_action_shape_drawer.h"

// The drawer of pentagons.
class FActionDrawPentagonDrawer : public FActionShapeDrawerOf<FActionDrawPentagon> {
public:
    explicit FActionDrawPentagonDrawer(DrawerContext* painter);
};
