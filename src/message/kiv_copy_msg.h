#pragma once

#include <memory>
#include <vector>

#include "message/f_simple_drawer_msg.h"

class FAction;

// copy_end: a list of copy actions; the queue appends a newer message's list to the waiting one's.
class KIVCopyMsg : public FSimpleDrawerMsg {
public:
    KIVCopyMsg(int type, std::vector<std::shared_ptr<FAction>> copyActions);

    std::vector<std::shared_ptr<FAction>> actions;

    [[nodiscard]] const std::vector<std::shared_ptr<FAction>>& getData() const { return actions; }
    [[nodiscard]] std::shared_ptr<FAction> getAction() const override;
    [[nodiscard]] bool isSameMessage(const KIVDrawerMessage& other) const override;
};
