#pragma once

#include <cstdint>
#include <memory>

class FAction;

// Payload of KIVDrawerSendActionMsg: the action to send to the peers.
struct KIVDrawerSendActionData {
    std::shared_ptr<FAction> action;
    // The resets of the action's page when the send was posted (FPage::resets).
    std::uint64_t pageResets = 0;
};
