/*
 * Routes property-change messages to private steps through the step table; the doing, undo and
 * redo steps each update the action and post a repaint.
 */
#pragma once

#include "painter/f_action_drawer/step_table_drawer.h"

// Property changes (colour, z order) of a selection.
class FActionModifyGraphicDrawer : public StepTableDrawer<FActionModifyGraphicDrawer> {
public:
    explicit FActionModifyGraphicDrawer(DrawerContext* painter);

private:
    void doingWithModifyDoing(const KIVDrawerMessagePtr& message);
    void doingWithModifyUndo(const KIVDrawerMessagePtr& message);
    void doingWithModifyRedo(const KIVDrawerMessagePtr& message);
};
