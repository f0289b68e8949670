#pragma once

#include "painter/f_action_drawer/step_table_drawer.h"

// The lasso selection: the lasso is painted live over the content picture while it is drawn; the
// selection frame is a member of the page's drawing list, so showing and hiding it rebuild the page.
class FActionSelectDrawer : public StepTableDrawer<FActionSelectDrawer> {
public:
    explicit FActionSelectDrawer(DrawerContext* painter);

private:
    void doingWithSelect(const KIVDrawerMessagePtr& message);
    void doingWithSelectEnd(const KIVDrawerMessagePtr& message);
    void doingWithSelectSelected(const KIVDrawerMessagePtr& message);
    void doingWithSelectUnSelected(const KIVDrawerMessagePtr& message);
};
