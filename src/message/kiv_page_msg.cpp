/*
 * Wraps a page change payload that is created empty when the caller passes null, so getPageData
 * has an object to return.
 */
#include "message/kiv_page_msg.h"

#include <utility>

#include "message/kiv_drawer_message_type.h"

KIVPageMsg::KIVPageMsg(int type, std::shared_ptr<PageChangeData> payload)
    : FSimpleDrawerMsg(type, payload ? std::move(payload) : std::make_shared<PageChangeData>()) {}

std::shared_ptr<PageChangeData> KIVPageMsg::getPageData() const {
    return std::get<std::shared_ptr<PageChangeData>>(data);
}

// Payloads are not compared, so a page change to a different page still matches.
bool KIVPageMsg::isSameMessage(const KIVDrawerMessage& other) const {
    return dynamic_cast<const KIVPageMsg*>(&other) != nullptr &&
           other.messageType == KIVDrawerMessageType::fpage_change;
}
