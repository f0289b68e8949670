/*
 * Writes the modified graphics' gids and the property maps from before and after the change. Both
 * maps go out whole, while null graphics are left out of "g_modify". An action of another class
 * gives no record.
 */
#include "parser/action/modify/f_action_modify_graphic_saver.h"

#include "action/f_action_modify_graphic.h"

std::optional<ordered_json> FActionModifyGraphicSaver::saveChildToString(ordered_json record,
                                                                         const FActionPtr& action) const {
    const auto modify = std::dynamic_pointer_cast<FActionModifyGraphic>(action);
    if (!modify) return std::nullopt;
    record["g_modify"] = gidList(modify->graphics);
    record["g_o_map"] = modify->originalProps;
    record["g_m_map"] = modify->modifiedProps;
    return record;
}

std::optional<ordered_json> FActionModifyGraphicSaver::saveChildToString4Remote(ordered_json record,
                                                                               const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
