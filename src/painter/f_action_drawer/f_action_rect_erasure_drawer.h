#pragma once

#include "painter/f_action_drawer/step_table_drawer.h"

// The rectangle eraser: the eraser shape is painted live over the page while it moves; the swept area
// and the graphics it hid are repainted when the erasure ends, is applied, undone or redone.
class FActionRectErasureDrawer : public StepTableDrawer<FActionRectErasureDrawer> {
public:
    explicit FActionRectErasureDrawer(DrawerContext* painter);

private:
    void doingWithRectErasureStart(const KIVDrawerMessagePtr& message);
    void doingWithRectErasure(const KIVDrawerMessagePtr& message);
    void doingWithRectErasureEnd(const KIVDrawerMessagePtr& message);
    void doingWithRectErasureReCreate(const KIVDrawerMessagePtr& message);
    void doingWithRectErasureUndo(const KIVDrawerMessagePtr& message);
    void doingWithRectErasureRedo(const KIVDrawerMessagePtr& message);
};
