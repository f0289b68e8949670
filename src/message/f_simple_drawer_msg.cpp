/*
 * Holds one optional payload in a variant: the getters return null unless their own alternative is
 * held, and matching compares type and payload.
 */
#include "message/f_simple_drawer_msg.h"

#include <utility>

FSimpleDrawerMsg::FSimpleDrawerMsg(int type, Data payload)
    : KIVDrawerMessage(type), data(std::move(payload)) {}

std::shared_ptr<FAction> FSimpleDrawerMsg::getAction() const {
    if (const auto* action = std::get_if<std::shared_ptr<FAction>>(&data)) {
        return *action;
    }
    return nullptr;
}

std::shared_ptr<FPage> FSimpleDrawerMsg::getPage() const {
    if (const auto* page = std::get_if<std::shared_ptr<FPage>>(&data)) {
        return *page;
    }
    return nullptr;
}

bool FSimpleDrawerMsg::isSameMessage(const KIVDrawerMessage& other) const {
    // The cast also accepts derived classes; variant equality needs the same alternative holding
    // the same pointer, so equal contents in separate objects don't match.
    const auto* simple = dynamic_cast<const FSimpleDrawerMsg*>(&other);
    return simple != nullptr && other.messageType == messageType && simple->data == data;
}
