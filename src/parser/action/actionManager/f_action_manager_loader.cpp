/*
 * Keeps action loaders in a map by code; lookup uses find, so an unknown code adds no empty entry.
 */
#include "parser/action/actionManager/f_action_manager_loader.h"

void FActionManagerLoader::addActionLoader(int code, std::shared_ptr<FActionLoader> loader) {
    actionLoaders[code] = std::move(loader);
}

std::shared_ptr<FActionLoader> FActionManagerLoader::getActionLoader(int code) const {
    const auto it = actionLoaders.find(code);
    return it == actionLoaders.end() ? nullptr : it->second;
}
