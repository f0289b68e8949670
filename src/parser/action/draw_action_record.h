#pragma once

#include <memory>
#include <optional>

#include "graphic/f_graphic_manager.h"
#include "page/f_page.h"
#include "parser/record_error.h"
#include "parser/record_read.h"
#include "platform/json_qstring.h"

// The one key of the twelve drawing kinds, "gid": the graphic the action drew, which travels
// beside the action and is on the page before the action is read.
namespace DrawActionRecord {

// Adds "gid" (null without graphic). A foreign action class gives the record unchanged, or none
// when `noneForOtherClass`.
template <class ActionT>
[[nodiscard]] std::optional<ordered_json> save(ordered_json record, const std::shared_ptr<FAction>& action,
                                               bool noneForOtherClass = false) {
    const auto typed = std::dynamic_pointer_cast<ActionT>(action);
    if (!typed) {
        if (noneForOtherClass) return std::nullopt;
        return record;
    }
    record["gid"] = typed->graphic ? ordered_json(typed->graphic->gid) : ordered_json(nullptr);
    return record;
}

// The action on the graphic named by "gid": none when no graphic of that gid is on the page; a
// missing or non-text gid, or a graphic of another class, raises.
template <class ActionT, class GraphicT>
[[nodiscard]] std::shared_ptr<ActionT> load(const ordered_json& record, const std::shared_ptr<FPage>& page) {
    const auto* gid = RecordRead::find(record, "gid");
    if (!gid) throw RecordError("drawing action without \"gid\"");
    const QString id = RecordRead::textOf(*gid, "gid");
    if (!page || !page->graphicManager) return nullptr;
    const FGraphicPtr graphic = page->graphicManager->getGraphicById(id);
    if (!graphic) return nullptr;
    auto typed = std::dynamic_pointer_cast<GraphicT>(graphic);
    if (!typed) throw RecordError("\"gid\" names a graphic of another kind: " + id.toStdString());
    auto action = std::make_shared<ActionT>(page);
    action->page = page;
    action->sendToRemote = true;
    action->graphic = typed;
    return action;
}

}  // namespace DrawActionRecord
