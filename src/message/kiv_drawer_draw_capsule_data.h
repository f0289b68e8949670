#pragma once

#include <memory>

class FAction;

// Payload of KIVDrawerDrawCapsuleMsg: a capsule action.
struct KIVDrawerDrawCapsuleData {
    std::shared_ptr<FAction> action;
};
