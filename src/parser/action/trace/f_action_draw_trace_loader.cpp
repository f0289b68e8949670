/*
 * Builds the action for a drawn trace by hand instead of through DrawActionRecord::load, because a
 * trace action is kept even when it has no graphic.
 */
#include "parser/action/trace/f_action_draw_trace_loader.h"

#include "action/f_action_draw_trace.h"
#include "graphic/f_graphic_trace.h"
#include "parser/action/draw_action_record.h"

FActionPtr FActionDrawTraceLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    const auto* gid = RecordRead::find(record, "gid");
    // A missing or null "gid" passes; a number such as 7 throws before any action is made.
    if (gid && !gid->is_null() && !gid->is_string()) throw RecordError("trace \"gid\" is neither text nor null");
    auto action = std::make_shared<FActionDrawTrace>(page);
    attach(*action, page);
    // A stroke whose graphic did not arrive still files its action, without graphic.
    if (gid && gid->is_string()) {
        // The cast gives null for a graphic of another type.
        action->graphic = std::dynamic_pointer_cast<FGraphicTrace>(graphicOf(page, gid->get<QString>()));
    }
    return action;
}

FActionPtr FActionDrawTraceLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
