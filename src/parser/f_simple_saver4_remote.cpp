/*
 * Turns board state into the JSON records sent to peers: an action envelope, the page list with
 * the current page index, and a canvas size. Each record is built afresh from the arguments and
 * returned. For an envelope, the action and the graphic it drew are each handed to the saver found
 * by their type, and the two results sit side by side under "a" and "g".
 */
#include "parser/f_simple_saver4_remote.h"

#include "action/f_action_draw_text.h"
#include "action/f_action_draw_trace.h"
#include "action/shape_drawing_action.h"
#include "model/utils.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "platform/wb_log.h"

// Tries the drawing kinds in turn; a null action fails every cast and gives none.
FGraphicPtr FSimpleSaver4Remote::graphicOf(const FActionPtr& action) {
    if (const auto shape = std::dynamic_pointer_cast<ShapeDrawingAction>(action)) return shape->graphic;
    if (const auto trace = std::dynamic_pointer_cast<FActionDrawTrace>(action)) return trace->graphic;
    if (const auto text = std::dynamic_pointer_cast<FActionDrawText>(action)) return text->graphic;
    return nullptr;
}

ordered_json FSimpleSaver4Remote::saveAction4Remote(const FActionPtr& action, qint64 timestampMs) const {
    ordered_json envelope = ordered_json::object();
    // A null action gives an empty object, without even "ts".
    if (!action) return envelope;
    // With no saver for the type, or a saver that returns nothing, "a" is left out rather than
    // written as null, and the rest of the envelope is still filled.
    if (const auto saver = actionManagerSaver->getActionSaver(action->getType())) {
        if (auto record = saver->save4Remote(action)) envelope["a"] = std::move(*record);
    }
    if (const FGraphicPtr graphic = graphicOf(action)) {
        if (const auto saver = getGraphicSaver(graphic->getType())) {
            if (auto record = saver->save4Remote(graphic)) envelope["g"] = std::move(*record);
        }
    } else {
        WbLog::log(QStringLiteral("---f saveAction4Remote ") + action->id + QStringLiteral(" 里获取的graphic是空"));
    }
    envelope["ts"] = timestampMs;
    const auto page = action->getPage();
    envelope["a_cp_id"] = page ? page->id : QString();
    return envelope;
}

ordered_json FSimpleSaver4Remote::saveWBStatus4Remote(const std::shared_ptr<FPageManager>& pageManager) const {
    ordered_json status = ordered_json::object();
    status["cp"] = pageManager ? ordered_json(pageManager->currentPageIndex) : ordered_json(nullptr);
    ordered_json pages = ordered_json::array();
    if (pageManager) {
        for (const auto& page : pageManager->pages) {
            if (page) pages.push_back(savePageEntry(*page));
        }
    }
    status["pd"] = std::move(pages);
    // The receiving loader applies a status only when this stamp is newer than the last one it
    // applied.
    status["ts"] = Utils::getCurrentTS();
    return status;
}

ordered_json FSimpleSaver4Remote::saveWBCanvasSize4Remote(int width, int height, int type) const {
    ordered_json record = ordered_json::object();
    record["ws_w"] = width;
    record["ws_h"] = height;
    record["type"] = type;
    return record;
}
