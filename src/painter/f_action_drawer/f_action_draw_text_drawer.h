#pragma once

#include "action/f_action_draw_text.h"
#include "painter/f_action_drawer/shape_action_drawer.h"

// Texts: a text is placed and finished at once, so its drawer has the end, undo, redo and
// name-label steps of the shapes only.
class FActionDrawTextDrawer : public ShapeActionDrawerOf<FActionDrawText> {
public:
    explicit FActionDrawTextDrawer(DrawerContext* painter);
};
