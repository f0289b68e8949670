#pragma once

#include <QString>
#include <memory>
#include <utility>

class FAction;

// The answer of a redo, as FUndoActionResult for undo.
class FRedoActionResult {
public:
    FRedoActionResult(bool ok, QString actionId, std::shared_ptr<FAction> done = nullptr)
        : success(ok), redoActionId(std::move(actionId)), action(std::move(done)) {}

    bool success;
    QString redoActionId;
    // The action redone (several authors may file the same id); none on failure.
    std::shared_ptr<FAction> action;

    [[nodiscard]] const QString& getRedoActionId() const { return redoActionId; }
};
