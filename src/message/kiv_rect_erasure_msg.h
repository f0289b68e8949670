#pragma once

#include <memory>

#include "message/kiv_drawer_message.h"

class FAction;

// Message of a rectangle erasure; a waiting message absorbs the next one of the same action.
class KIVRectErasureMsg : public KIVDrawerMessage {
public:
    KIVRectErasureMsg(int type, std::shared_ptr<FAction> action);

    std::shared_ptr<FAction> actionRectErasure;

    [[nodiscard]] const std::shared_ptr<FAction>& getData() const { return actionRectErasure; }
    [[nodiscard]] std::shared_ptr<FAction> getAction() const override { return actionRectErasure; }
    [[nodiscard]] bool isSameMessage(const KIVDrawerMessage& other) const override;
};
