/*
 * Keeps action savers in a map by code; lookup uses find, so an unknown code adds no empty entry.
 */
#include "parser/action/actionManager/f_action_manager_saver.h"

void FActionManagerSaver::addActionSaver(int code, std::shared_ptr<FActionSaver> saver) {
    actionSavers[code] = std::move(saver);
}

std::shared_ptr<FActionSaver> FActionManagerSaver::getActionSaver(int code) const {
    const auto it = actionSavers.find(code);
    return it == actionSavers.end() ? nullptr : it->second;
}
