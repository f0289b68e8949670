#pragma once

#include <QString>
#include <memory>

#include "action/f_action.h"

// A local undo travelling to the peers: names the undone action by id. Never filed in a history.
class FActionUndo4Remote : public FAction {
public:
    explicit FActionUndo4Remote(const std::shared_ptr<FPage>& page);

    QString undoActionId;
    // The action its replay undoes, once replayed; none when no action had the id.
    std::shared_ptr<FAction> target;

    [[nodiscard]] int getType() const override;

protected:
    void onAsync(const FActionArg& arg) override;
};
