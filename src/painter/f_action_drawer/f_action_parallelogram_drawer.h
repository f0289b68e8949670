/*
 * Binds the shared shape steps to FActionDrawParallelogram; the only member it adds is a
 * constructor.
 */
#pragma once

#include "action/f_action_draw_parallelogram.h"
#include "painter/f_action_drawer/shape_action_drawer.h"

// The drawer of parallelograms.
class FActionParallelogramDrawer : public ShapeActionDrawerOf<FActionDrawParallelogram> {
public:
    explicit FActionParallelogramDrawer(DrawerContext* painter);
};
