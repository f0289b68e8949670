#pragma once

#include <memory>
#include <vector>

class FAction;
class FPage;

// Payload of update_graphic: the actions of a discarded redo list and their page.
struct UpdateGraphicData {
    std::vector<std::shared_ptr<FAction>> actions;
    std::shared_ptr<FPage> p;
};
