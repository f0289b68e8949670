#pragma once

#include <QList>

#include <memory>
#include <optional>

#include "action/f_action.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic.h"

// Hides graphics, or, with isDeleteGraphic, takes them off the page for good (the name-label
// checker's expired labels). A delete of any number of graphics stays in its author's history,
// so undo shows the whole list again.
class FActionDelete : public FAction {
public:
    explicit FActionDelete(const std::shared_ptr<FPage>& page);

    bool isDeleteGraphic = false;
    QList<FGraphicPtr> graphics;

    [[nodiscard]] int getType() const override { return FActionType::action_delete; }
    [[nodiscard]] bool refusedByHistory() const override { return isDeleteGraphic; }

    std::optional<DirtyRect> updateStart() override;
    std::optional<DirtyRect> updateEnd() override;
    std::optional<DirtyRect> updateUndo() override;
    std::optional<DirtyRect> updateRedo() override;

protected:
    // Takes none, or a map read for "isDeleteGraphic".
    void onEnd(const FActionArg& arg) override;
    void onUndo() override;
    void onRedo() override;
    void onAsync(const FActionArg& arg) override;

private:
    void post(int type);
    void removeFromHistory();
    [[nodiscard]] std::optional<DirtyRect> area() const;
};
