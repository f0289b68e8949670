/*
 * Declares the action that clears a page in one undoable step, with the picked graphics kept as
 * the state shared by end, undo and redo.
 */
#pragma once

#include <QList>

#include <memory>
#include <optional>

#include "action/f_action.h"
#include "action/f_action_type.h"
#include "action/f_clear_all_enum.h"
#include "graphic/f_graphic.h"

// Hides, in one step, the visible graphics and name labels that its clear type selects.
class FActionClearAll : public FAction {
public:
    explicit FActionClearAll(const std::shared_ptr<FPage>& page);

    // Filled at start; the updates work on this list, so graphics drawn later are not affected by
    // undo or redo.
    QList<FGraphicPtr> graphics;
    // Read once, in onStart; a later change has no effect on the selection.
    FClearAllEnum clearType = FClearAllEnum::selfType;

    [[nodiscard]] int getType() const override { return FActionType::action_clearall; }
    void release() override;

    std::optional<DirtyRect> updateEnd() override;
    std::optional<DirtyRect> updateUndo() override;
    std::optional<DirtyRect> updateRedo() override;

protected:
    void onStart(const FActionArg& arg) override;
    void onEnd(const FActionArg& arg) override;
    void onUndo() override;
    void onRedo() override;
    void onAsync(const FActionArg& arg) override;

private:
    void post(int type);
    [[nodiscard]] std::optional<DirtyRect> setVisible(bool visible);
};
