#pragma once

#include <memory>

class FAction;

// Payload of KIVDrawerDrawLineMsg: a line action.
struct KIVDrawerDrawLineData {
    std::shared_ptr<FAction> action;
};
