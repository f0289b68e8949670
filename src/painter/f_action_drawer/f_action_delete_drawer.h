#pragma once

#include "painter/f_action_drawer/step_table_drawer.h"

// Delete: hides or shows the action's graphics, then repaints with the delete variant of the step.
class FActionDeleteDrawer : public StepTableDrawer<FActionDeleteDrawer> {
public:
    explicit FActionDeleteDrawer(DrawerContext* painter);

private:
    void doingWithDeleteEnd(const KIVDrawerMessagePtr& message);
    void doingWithDeleteUndo(const KIVDrawerMessagePtr& message);
    void doingWithDeleteRedo(const KIVDrawerMessagePtr& message);
    void post(const std::optional<DirtyRect>& area, FDrawerType step, const std::shared_ptr<FPage>& page);
};
