#pragma once

#include <memory>

class FAction;

// Payload of KIVDrawerDrawParallelogramMsg: a parallelogram action.
struct KIVDrawerDrawParallelogramData {
    std::shared_ptr<FAction> action;
};
