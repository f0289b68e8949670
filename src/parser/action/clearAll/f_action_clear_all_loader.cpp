#include "parser/action/clearAll/f_action_clear_all_loader.h"

#include "action/f_action_clear_all.h"
#include "graphic/f_graphic_manager.h"
#include "parser/record_error.h"
#include "parser/record_read.h"
#include "platform/wb_log.h"

FActionPtr FActionClearAllLoader::loadChildToAction4Remote(const ordered_json& record,
                                                           const FPagePtr& page) const {
    // The clear type is read before anything is hidden: a bad code must not leave graphics hidden
    // with no action to undo it.
    FClearAllEnum clearType = FClearAllEnum::selfType;
    if (const auto* code = RecordRead::find(record, "g_clear_type")) {
        const int value = RecordRead::intOf(*code, "g_clear_type");
        const auto parsed = FClearAllEnum::tryFromCode(value);
        if (!parsed) throw RecordError("Invalid Status code: " + std::to_string(value));
        clearType = *parsed;
    }
    QList<FGraphicPtr> hidden;
    if (const auto* list = RecordRead::find(record, "g_del"); list && list->is_array()) {
        for (const auto& entry : *list) {
            if (!entry.is_string()) continue;
            const QString id = entry.get<QString>();
            // Records list the labels too; each graphic is taken once.
            if (auto g = graphicOf(page, id)) {
                if (!hidden.contains(g)) hidden.append(g);
            } else {
                WbLog::log(QStringLiteral("---f FActionClearAllLoader: no graphic ") + id);
            }
            if (page->graphicManager) {
                for (const FGraphicPtr& d : page->graphicManager->drawingList) {
                    if (d && d->targetGid == id) {
                        if (!hidden.contains(d)) hidden.append(d);
                        break;
                    }
                }
            }
        }
    }
    auto action = std::make_shared<FActionClearAll>(page);
    attach(*action, page);
    action->clearType = clearType;
    for (const FGraphicPtr& g : hidden) g->visible = false;
    action->graphics = hidden;
    return action;
}
