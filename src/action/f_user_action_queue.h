#pragma once

#include <QSet>
#include <QString>
#include <deque>
#include <memory>

class FAction;

// One author's history on one page.
class FUserActionQueue {
public:
    // Done actions, oldest first.
    std::deque<std::shared_ptr<FAction>> undoList;
    // Undone actions, the next to redo first.
    std::deque<std::shared_ptr<FAction>> redoList;
    // Ids of the actions added (duplicate guard).
    QSet<QString> actionIds;
};
