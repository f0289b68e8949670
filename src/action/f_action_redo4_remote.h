#pragma once

#include <QString>
#include <memory>

#include "action/f_action.h"

// A local redo travelling to the peers: names the redone action by id. Never filed in a history.
class FActionRedo4Remote : public FAction {
public:
    explicit FActionRedo4Remote(const std::shared_ptr<FPage>& page);

    QString redoActionId;
    // The action its replay redoes, once replayed; none when no action had the id.
    std::shared_ptr<FAction> target;

    [[nodiscard]] int getType() const override;

protected:
    void onAsync(const FActionArg& arg) override;
};
