#pragma once

#include <memory>

class FAction;

// Payload of KIVDrawerDrawTriangleMsg: a triangle action.
struct KIVDrawerDrawTriangleData {
    std::shared_ptr<FAction> action;
};
