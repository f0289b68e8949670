#pragma once

#include <memory>

class FAction;

// Payload of KIVDrawerDrawPentagonMsg: a pentagon action.
struct KIVDrawerDrawPentagonData {
    std::shared_ptr<FAction> action;
};
