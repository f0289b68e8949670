#pragma once

#include "action/f_action_draw_arrow_line.h"
#include "painter/f_action_drawer/f_action_shape_drawer.h"

// The drawer of arrow lines.
class FActionArrowLineDrawer : public FActionShapeDrawerOf<FActionDrawArrowLine> {
public:
    explicit FActionArrowLineDrawer(DrawerContext* painter);
};
