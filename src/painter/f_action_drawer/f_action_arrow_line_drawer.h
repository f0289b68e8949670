/*
 * Ties the shared shape drawer to the arrow line action, adding only a constructor.
 */
#pragma once

#include "action/f_action_draw_arrow_line.h"
#include "painter/f_action_drawer/shape_action_drawer.h"

// The drawer of arrow lines.
class FActionArrowLineDrawer : public ShapeActionDrawerOf<FActionDrawArrowLine> {
public:
    explicit FActionArrowLineDrawer(DrawerContext* painter);
};
