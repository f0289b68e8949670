#pragma once

#include "painter/f_action_drawer/step_table_drawer.h"

// Clear-all: its steps ask for a full rebuild of the layers instead of a partial repaint; the area an
// update gives only says that the action holds graphics.
class FActionClearAllDrawer : public StepTableDrawer<FActionClearAllDrawer> {
public:
    explicit FActionClearAllDrawer(DrawerContext* painter);

private:
    void doingWithClearAll(const KIVDrawerMessagePtr& message);
    void doingWithClearAllUndo(const KIVDrawerMessagePtr& message);
    void doingWithClearAllRedo(const KIVDrawerMessagePtr& message);
};
