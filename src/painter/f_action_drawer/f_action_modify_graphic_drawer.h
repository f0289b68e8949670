#pragma once

#include "painter/f_action_drawer/f_action_normal_drawer.h"

// Property changes (colour, z order) of a selection.
class FActionModifyGraphicDrawer : public FActionNormalDrawer {
public:
    explicit FActionModifyGraphicDrawer(FWhiteBoardPainter* painter);

    void doingWithMessage(const KIVDrawerMessagePtr& message) override;

private:
    void doingWithModifyDoing(const KIVDrawerMessagePtr& message);
    void doingWithModifyUndo(const KIVDrawerMessagePtr& message);
    void doingWithModifyRedo(const KIVDrawerMessagePtr& message);
};
