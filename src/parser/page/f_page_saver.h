#pragma once

#include <map>
#include <memory>

#include "parser/action/actionManager/f_action_manager_saver.h"
#include "parser/graphic/f_graphic_saver.h"
#include "parser/page/f_page_bg_saver.h"

class FPage;

// The savers of a board by type id: actions, graphics and backgrounds, and the page entry.
class FPageSaver {
public:
    FPageSaver();
    virtual ~FPageSaver() = default;

    std::shared_ptr<FActionManagerSaver> actionManagerSaver;
    std::map<int, std::shared_ptr<FGraphicSaver>> graphicSavers;
    std::map<int, std::shared_ptr<FPageBgSaver>> bgSavers;

    // Replaces an earlier saver of the id.
    void addGraphicSaver(int type, std::shared_ptr<FGraphicSaver> saver);
    [[nodiscard]] std::shared_ptr<FGraphicSaver> getGraphicSaver(int type) const;
    [[nodiscard]] std::shared_ptr<FPageBgSaver> getBgSaver(int type) const;

    // {"id", "bmmem", "bcmem"} and, when the background has a saver, "bgt" and "bg".
    [[nodiscard]] ordered_json savePageEntry(const FPage& page) const;
};
