#pragma once

#include <QString>
#include <memory>
#include <utility>

class FAction;

// The answer of an undo: whether it succeeded and the id of the undone action (the requested id
// when an undo by id failed, none when a plain undo failed).
class FUndoActionResult {
public:
    FUndoActionResult(bool ok, QString actionId, std::shared_ptr<FAction> done = nullptr)
        : success(ok), undoActionId(std::move(actionId)), action(std::move(done)) {}

    bool success;
    QString undoActionId;
    // The action undone (several authors may file the same id); none on failure.
    std::shared_ptr<FAction> action;

    [[nodiscard]] const QString& getUndoActionId() const { return undoActionId; }
};
