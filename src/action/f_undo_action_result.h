#pragma once

#include <QString>
#include <utility>

// The answer of an undo: whether it succeeded and the id of the undone action (the requested id
// when an undo by id failed, none when a plain undo failed).
class FUndoActionResult {
public:
    FUndoActionResult(bool ok, QString actionId) : success(ok), undoActionId(std::move(actionId)) {}

    bool success;
    QString undoActionId;

    [[nodiscard]] const QString& getUndoActionId() const { return undoActionId; }
};
