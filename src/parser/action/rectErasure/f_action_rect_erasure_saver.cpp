/*
 * Writes the strokes an erasure created as full records and the erased ones as gids only. An
 * action of another class returns the record unchanged.
 */
#include "parser/action/rectErasure/f_action_rect_erasure_saver.h"

#include "action/f_action_rect_erasure.h"
#include "graphic/f_graphic_type.h"
#include "parser/graphic/trace/f_graphic_trace_saver.h"

std::optional<ordered_json> FActionRectErasureSaver::saveChildToString4Remote(ordered_json record,
                                                                             const FActionPtr& action) const {
    const auto erasure = std::dynamic_pointer_cast<FActionRectErasure>(action);
    if (!erasure) return record;
    const FGraphicTraceSaver traceSaver;
    ordered_json created = ordered_json::array();
    for (const FGraphicPtr& g : erasure->createdGraphics) {
        // The loader reads each "g_create" entry as a trace, so graphics of other types are left
        // out.
        if (!g || g->getType() != FGraphicType::typeTrace) continue;
        if (auto r = traceSaver.save4Remote(g)) created.push_back(std::move(*r));
    }
    record["g_create"] = std::move(created);
    record["g_del"] = gidList(erasure->erasedGraphics);
    return record;
}
