#pragma once

#include <memory>

class FAction;

// Payload of KIVDrawerSendActionMsg: the action to send to the peers.
struct KIVDrawerSendActionData {
    std::shared_ptr<FAction> action;
};
