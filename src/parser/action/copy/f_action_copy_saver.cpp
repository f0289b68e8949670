/*
 * Adds the board size, offset ratios and copied gids of a FActionCopy to the record begun by
 * save4Remote. An action of another class gives no record at all.
 */
#include "parser/action/copy/f_action_copy_saver.h"

#include "action/f_action_copy.h"
#include "model/f_global_data_manager.h"

std::optional<ordered_json> FActionCopySaver::saveChildToString(ordered_json record,
                                                                const FActionPtr& action) const {
    const auto copy = std::dynamic_pointer_cast<FActionCopy>(action);
    if (!copy) return std::nullopt;
    const auto& gdm = GlobalDataManager::instance();
    // Saving also changes the action: its boardSize becomes the current global board size, so the
    // width and height written are those at save time, not at copy time.
    copy->boardSize = QSizeF(gdm.boardWidth, gdm.boardHeight);
    // Written with a fraction (3840.0): peers read these two as floating-point numbers.
    record["curWidth"] = static_cast<double>(copy->boardSize.width());
    record["curHeight"] = static_cast<double>(copy->boardSize.height());
    record["offset_ratio_x"] = copy->offsetRatio.x();
    record["offset_ratio_y"] = copy->offsetRatio.y();
    // Null copies are skipped by gidList.
    record["g_cp"] = gidList(copy->copies);
    return record;
}

std::optional<ordered_json> FActionCopySaver::saveChildToString4Remote(ordered_json record,
                                                                      const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
