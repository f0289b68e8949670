#pragma once

#include <memory>

class FAction;

// Payload of KIVDrawerDrawRectMsg: a rectangle (square) action.
struct KIVDrawerDrawRectData {
    std::shared_ptr<FAction> action;
};
