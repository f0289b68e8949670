#pragma once

#include <map>
#include <memory>

#include "parser/action/f_action_loader.h"

// The action loaders by FActionType code.
class FActionManagerLoader {
public:
    std::map<int, std::shared_ptr<FActionLoader>> actionLoaders;

    // Replaces an earlier loader of the code.
    void addActionLoader(int code, std::shared_ptr<FActionLoader> loader);
    // None for an unregistered code.
    [[nodiscard]] std::shared_ptr<FActionLoader> getActionLoader(int code) const;
};
