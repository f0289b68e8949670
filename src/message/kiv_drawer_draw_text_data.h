#pragma once

#include <memory>

class FAction;

// Payload of KIVDrawerDrawTextMsg: a text action.
struct KIVDrawerDrawTextData {
    std::shared_ptr<FAction> action;
};
