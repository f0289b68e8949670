#pragma once

#include <memory>

class FAction;

// Payload of KIVDrawerDrawArrowLineMsg: an arrow line action.
struct KIVDrawerDrawArrowLineData {
    std::shared_ptr<FAction> action;
};
