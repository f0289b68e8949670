#pragma once

#include "painter/f_action_drawer/step_table_drawer.h"

// Copies of a selection. The end message may stand for several copies (the queue joins their lists),
// which are then repainted once.
class FActionCopyDrawer : public StepTableDrawer<FActionCopyDrawer> {
public:
    explicit FActionCopyDrawer(DrawerContext* painter);

private:
    void doingWithCopyEnd(const KIVDrawerMessagePtr& message);
    void doingWithCopyUndo(const KIVDrawerMessagePtr& message);
    void doingWithCopyRedo(const KIVDrawerMessagePtr& message);
};
