#pragma once

#include "action/f_action_draw_parallelogram.h"
#include "painter/f_action_drawer/f_action_shape_drawer.h"

// The drawer of parallelograms.
class FActionParallelogramDrawer : public FActionShapeDrawerOf<FActionDrawParallelogram> {
public:
    explicit FActionParallelogramDrawer(DrawerContext* painter);
};
