#pragma once

#include "painter/f_action_drawer/step_table_drawer.h"

// Transform of a selection: every step but undo and redo re-records the page over the content
// picture and repaints the whole page with the frame as live graphic.
class FActionTransformGraphicDrawer : public StepTableDrawer<FActionTransformGraphicDrawer> {
public:
    explicit FActionTransformGraphicDrawer(DrawerContext* painter);

private:
    void doingWithTransformGraphicStart(const KIVDrawerMessagePtr& message);
    void doingWithTransformGraphic(const KIVDrawerMessagePtr& message);
    void doingWithTransformGraphicEnd(const KIVDrawerMessagePtr& message);
    void doingWithTransformGraphicUndo(const KIVDrawerMessagePtr& message);
    void doingWithTransformGraphicRedo(const KIVDrawerMessagePtr& message);
};
