/*
 * Carries one erasure action and matches a newer message of the same type about that same action.
 */
#include "message/kiv_rect_erasure_msg.h"

#include <utility>

KIVRectErasureMsg::KIVRectErasureMsg(int type, std::shared_ptr<FAction> action)
    : KIVDrawerMessage(type), actionRectErasure(std::move(action)) {}

bool KIVRectErasureMsg::isSameMessage(const KIVDrawerMessage& other) const {
    const auto* erasure = dynamic_cast<const KIVRectErasureMsg*>(&other);
    // Actions compare by pointer, so two null actions also match.
    return erasure != nullptr && other.messageType == messageType &&
           erasure->actionRectErasure == actionRectErasure;
}
