#pragma once

#include <memory>
#include <typeinfo>
#include <utility>

#include "message/kiv_drawer_message.h"

class FAction;

// Common form of the messages whose payload is a record with one field `action` (the send message
// and the shape and text messages). A waiting message absorbs a newer one only when both are of the
// same class and type and carry the same action: a second action's message is never swallowed.
template <class Data>
class DrawerActionDataMsg : public KIVDrawerMessage {
public:
    DrawerActionDataMsg(int type, Data payload) : KIVDrawerMessage(type), data(std::move(payload)) {}

    Data data;

    [[nodiscard]] const Data& getData() const { return data; }
    [[nodiscard]] std::shared_ptr<FAction> getAction() const override { return data.action; }
    [[nodiscard]] bool isSameMessage(const KIVDrawerMessage& other) const override {
        if (typeid(other) != typeid(*this) || other.messageType != messageType) {
            return false;
        }
        return static_cast<const DrawerActionDataMsg&>(other).data.action == data.action;
    }
};
