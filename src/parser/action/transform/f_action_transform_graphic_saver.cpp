/*
 * Writes a transform action as board size, graphic ids, matrix and kind code. Saving also updates
 * the action itself: its board size is set and its relative matrix is rebuilt before being
 * written.
 */
#include "parser/action/transform/f_action_transform_graphic_saver.h"

#include "action/f_action_transform_graphic.h"
#include "model/f_global_data_manager.h"
#include "parser/f_parser_utils.h"

std::optional<ordered_json> FActionTransformGraphicSaver::saveChildToString(ordered_json record,
                                                                            const FActionPtr& action) const {
    const auto transform = std::dynamic_pointer_cast<FActionTransformGraphic>(action);
    if (!transform) return std::nullopt;
    const auto& gdm = GlobalDataManager::instance();
    transform->boardSize = QSizeF(gdm.boardWidth, gdm.boardHeight);
    record["curWidth"] = gdm.boardWidth;
    record["curHeight"] = gdm.boardHeight;
    record["g_id_list"] = gidList(transform->graphics);
    transform->makeRelativeTransformMatrix();
    // An identity matrix is left out, as the loader starts from identity when "m_list" is absent.
    // The test sees the untruncated values, so a shift of 1e-13 still writes the list, as 1, 0, 0,
    // 1, 0, 0.
    if (transform->relativeMatrix != glm::dmat4(1.0)) {
        const ordered_json six = ParserUtils::matrixToFloatArray(transform->relativeMatrix);
        record["m_list"] = six;
        record["m_last_list"] = six;
    }
    record["g_trans_type"] = TransformTypes::codeOf(transform->transType);
    return record;
}

std::optional<ordered_json> FActionTransformGraphicSaver::saveChildToString4Remote(ordered_json record,
                                                                                  const FActionPtr& action) const {
    return saveChildToString(std::move(record), action);
}
