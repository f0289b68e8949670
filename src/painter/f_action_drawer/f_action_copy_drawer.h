#pragma once

#include "painter/f_action_drawer/f_action_normal_drawer.h"

// Copies of a selection. The end message may stand for several copies (the queue joins their lists),
// which are then repainted once.
class FActionCopyDrawer : public FActionNormalDrawer {
public:
    explicit FActionCopyDrawer(FWhiteBoardPainter* painter);

    void doingWithMessage(const KIVDrawerMessagePtr& message) override;

private:
    void doingWithCopyEnd(const KIVDrawerMessagePtr& message);
    void doingWithCopyUndo(const KIVDrawerMessagePtr& message);
    void doingWithCopyRedo(const KIVDrawerMessagePtr& message);
};
