#include "painter/f_action_drawer/f_action_normal_drawer.h"

#include <algorithm>

FActionNormalDrawer::FActionNormalDrawer(FWhiteBoardPainter* painter) : whiteboardPainter(painter) {}

FActionNormalDrawer::~FActionNormalDrawer() = default;

bool FActionNormalDrawer::handles(int messageType) const {
    return std::find(handledTypes.begin(), handledTypes.end(), messageType) != handledTypes.end();
}

void FActionNormalDrawer::doingWithMessage(const KIVDrawerMessagePtr& /*message*/) {}
