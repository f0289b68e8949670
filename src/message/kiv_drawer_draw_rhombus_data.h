#pragma once

#include <memory>

class FAction;

// Payload of KIVDrawerDrawRhombusMsg: a rhombus action.
struct KIVDrawerDrawRhombusData {
    std::shared_ptr<FAction> action;
};
