#pragma once

#include <QString>
#include <deque>
#include <memory>

#include "action/action_id_set.h"

class FAction;

// One author's history on one page.
class FUserActionQueue {
public:
    // Done actions, oldest first.
    std::deque<std::shared_ptr<FAction>> undoList;
    // Undone actions, the next to redo first.
    std::deque<std::shared_ptr<FAction>> redoList;
    // Ids of the actions added (duplicate guard).
    ActionIdSet actionIds;
};
