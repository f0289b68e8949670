#include "gesture/f_un_selected_touch_process.h"

#include "action/f_action_app_generator.h"
#include "action/f_action_type.h"
#include "gesture/f_gesture_select.h"
#include "model/f_userinfo.h"

FUnSelectedTouchProcess::FUnSelectedTouchProcess(FGestureSelect& parent_) : parent(parent_) {}

bool FUnSelectedTouchProcess::onTouchDown(const PointerEvent& event) {
    if (!parent.page) return false;
    auto action = std::dynamic_pointer_cast<FActionSelect>(FActionAppGenerator::generateActionWithUserInfo(
        parent.page, FActionType::action_select, parent.userInfo ? parent.userInfo->authorRecord() : nullptr));
    if (!action) return false;
    trackedPointer = event.pointer;
    action->sendToRemote = false;
    parent.selectAction = action;
    action->start(event.position);
    return false;
}

bool FUnSelectedTouchProcess::onTouchMove(const PointerEvent& event) {
    const auto& lasso = parent.selectAction;
    // Only a lasso still being drawn takes points: once ended it is the selection, which later
    // moves of its pointer must not feed again.
    if (event.pointer != trackedPointer || !lasso || lasso->selectedUI || lasso->state != FAction::kStateStarted) {
        return true;
    }
    lasso->doing(event.position);
    return true;
}

bool FUnSelectedTouchProcess::onTouchUp() {
    const auto lasso = parent.selectAction;
    // A late up after the lasso became a selection must not lay out a second frame.
    if (!lasso || lasso->selectedUI || lasso->state != FAction::kStateStarted) return true;
    trackedPointer = -1;
    lasso->end();
    parent.selectedGraphics();
    return true;
}

void FUnSelectedTouchProcess::stop() {}
