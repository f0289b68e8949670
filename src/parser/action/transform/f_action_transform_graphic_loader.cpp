#include "parser/action/transform/f_action_transform_graphic_loader.h"

#include "action/f_action_transform_graphic.h"
#include "model/utils.h"
#include "parser/f_parser_utils.h"
#include "parser/record_read.h"
#include "platform/wb_log.h"

FActionPtr FActionTransformGraphicLoader::loadChildToAction(const ordered_json& record,
                                                            const FPagePtr& page) const {
    const QList<FGraphicPtr> graphics = graphicsOfList(record, "g_id_list", page, false);
    // The kind only decides whether texts take a scale or rotation; a code without a kind, or a
    // value that is no integer, is the kind none, and the matrix still moves the graphics.
    TransformType transType = TransformType::none;
    if (const auto* t = RecordRead::find(record, "g_trans_type"); t && t->is_number_integer()) {
        transType = TransformTypes::fromCode(t->get<long long>()).value_or(TransformType::none);
    }
    glm::dmat4 relative(1.0);
    if (const auto* m = RecordRead::find(record, "m_list"); m && m->is_array()) {
        std::vector<double> six(6, 0.0);
        std::size_t filled = 0;
        for (std::size_t i = 0; i < 6 && i < m->size(); ++i) {
            const auto& entry = (*m)[i];
            if (entry.is_number()) six[filled++] = entry.get<double>();
        }
        relative = ParserUtils::floatArray2Matrix(six);
    }
    // A collapsed or non-finite matrix would flatten the graphics, and its undo could not restore them.
    if (!FActionTransformGraphic::isUsableMatrix(relative)) {
        WbLog::log("---f FActionTransformGraphicLoader: matrix refused (singular or not finite)");
        return nullptr;
    }
    auto action = std::make_shared<FActionTransformGraphic>(page);
    attach(*action, page);
    action->userInfo = fetchUserInfoData(record);
    action->graphics = graphics;
    action->transType = transType;
    action->relativeMatrix = relative;
    if (RecordRead::has(record, "curWidth") && RecordRead::has(record, "curHeight")) {
        const int w = Utils::getValue<int>(record, "curWidth", -1);
        const int h = Utils::getValue<int>(record, "curHeight", -1);
        // A non-positive size would mirror or collapse the re-fit; it counts as absent.
        if (RecordRead::isSaneSide(w) && RecordRead::isSaneSide(h)) action->boardSize = QSizeF(w, h);
    }
    action->makeAbsoluteTransformMatrix();
    if (!action->totalMatrix) return nullptr;
    return action;
}

FActionPtr FActionTransformGraphicLoader::loadChildToAction4Remote(const ordered_json& record,
                                                                   const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
