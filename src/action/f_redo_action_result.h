#pragma once

#include <QString>
#include <utility>

// The answer of a redo, as FUndoActionResult for undo.
class FRedoActionResult {
public:
    FRedoActionResult(bool ok, QString actionId) : success(ok), redoActionId(std::move(actionId)) {}

    bool success;
    QString redoActionId;

    [[nodiscard]] const QString& getRedoActionId() const { return redoActionId; }
};
