/*
 * Binds the shared shape steps to FActionDrawRhombus; the only member it adds is a constructor.
 */
#pragma once

#include "action/f_action_draw_rhombus.h"
#include "painter/f_action_drawer/shape_action_drawer.h"

// The drawer of rhombi.
class FActionRhombusDrawer : public ShapeActionDrawerOf<FActionDrawRhombus> {
public:
    explicit FActionRhombusDrawer(DrawerContext* painter);
};
