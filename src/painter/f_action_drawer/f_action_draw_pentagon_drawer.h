/*
 * Binds the shared shape steps to FActionDrawPentagon; the only member it adds is a constructor.
 */
#pragma once

#include "action/f_action_draw_pentagon.h"
#include "painter/f_action_drawer/shape_action_drawer.h"

// The drawer of pentagons.
class FActionDrawPentagonDrawer : public ShapeActionDrawerOf<FActionDrawPentagon> {
public:
    explicit FActionDrawPentagonDrawer(DrawerContext* painter);
};
