#pragma once

#include <map>
#include <memory>

#include "parser/action/f_action_saver.h"

// The action savers by FActionType code.
class FActionManagerSaver {
public:
    std::map<int, std::shared_ptr<FActionSaver>> actionSavers;

    // Replaces an earlier saver of the code.
    void addActionSaver(int code, std::shared_ptr<FActionSaver> saver);
    // None for an unregistered code.
    [[nodiscard]] std::shared_ptr<FActionSaver> getActionSaver(int code) const;
};
