#pragma once

#include <memory>

class FAction;

// Payload of KIVDrawerDrawCircleMsg: a circle action.
struct KIVDrawerDrawCircleData {
    std::shared_ptr<FAction> action;
};
