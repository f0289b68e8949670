#pragma once

#include <memory>

class FAction;

// Payload of KIVDrawerDrawHexagonMsg: a hexagon action.
struct KIVDrawerDrawHexagonData {
    std::shared_ptr<FAction> action;
};
