/*
 * Rebuilds a rectangle erasure: new strokes come from full graphic records in "g_create", erased
 * ones are looked up by gid. The new strokes are then added to the page and the erased ones
 * hidden, not removed.
 */
#include "parser/action/rectErasure/f_action_rect_erasure_loader.h"

#include "action/f_action_rect_erasure.h"
#include "graphic/f_graphic_manager.h"
#include "parser/graphic/trace/f_graphic_trace_loader.h"
#include "parser/record_read.h"

FActionPtr FActionRectErasureLoader::loadChildToAction4Remote(const ordered_json& record,
                                                              const FPagePtr& page) const {
    // Every stroke is read and every gid resolved first: a bad entry raises before the page changes.
    QList<FGraphicPtr> created;
    if (const auto* list = RecordRead::find(record, "g_create"); list && list->is_array()) {
        const FGraphicTraceLoader traceLoader;
        for (const auto& entry : *list) {
            if (!entry.is_object()) continue;
            if (auto g = traceLoader.load4Remote(entry)) created.append(g);
        }
    }
    // Looked up before the new strokes are added, so these gids match only graphics already on the
    // page. Non-text entries are skipped here, unlike in the delete loader.
    const QList<FGraphicPtr> erased = graphicsOfList(record, "g_del", page, false);

    auto action = std::make_shared<FActionRectErasure>(page);
    attach(*action, page);
    for (const FGraphicPtr& g : created) {
        g->visible = true;
        action->createdGraphics.append(g);
        if (page->graphicManager) page->graphicManager->addGraphic(g);
    }
    for (const FGraphicPtr& g : erased) {
        g->visible = false;
        action->erasedGraphics.append(g);
    }
    return action;
}
