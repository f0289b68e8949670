/*
 * Carries a list of actions beside the base payload, which stays empty; the first action speaks
 * for the list.
 */
#include "message/kiv_copy_msg.h"

#include <utility>

KIVCopyMsg::KIVCopyMsg(int type, std::vector<std::shared_ptr<FAction>> copyActions)
    : FSimpleDrawerMsg(type), actions(std::move(copyActions)) {}

std::shared_ptr<FAction> KIVCopyMsg::getAction() const { return actions.empty() ? nullptr : actions.front(); }

// The lists are not compared: two copy messages of one type match even with different actions.
bool KIVCopyMsg::isSameMessage(const KIVDrawerMessage& other) const {
    return dynamic_cast<const KIVCopyMsg*>(&other) != nullptr && other.messageType == messageType;
}
