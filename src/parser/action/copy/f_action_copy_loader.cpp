#include "parser/action/copy/f_action_copy_loader.h"

#include "action/f_action_copy.h"
#include "model/utils.h"
#include "parser/record_error.h"
#include "parser/record_read.h"

namespace {
// An offset a peer may send: finite and within the coordinate range; anything else is no shift.
double offsetOf(const ordered_json& record, const char* key) {
    if (!RecordRead::has(record, key)) return 0.0;
    const double v = Utils::getValue<double>(record, key, 0.0);
    return std::isfinite(v) && std::fabs(v) <= RecordRead::kMaxCoordinate ? v : 0.0;
}
}  // namespace

FActionPtr FActionCopyLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    // The copy gids are read and the sources cloned before anything is added to the page.
    QList<FGraphicPtr> clones;
    if (const auto* list = RecordRead::find(record, "g_cp")) {
        if (!list->is_array()) throw RecordError("\"g_cp\" is not a list");
        for (const auto& entry : *list) {
            const QString copyGid = RecordRead::textOf(entry, "g_cp");
            const qsizetype cut = copyGid.lastIndexOf(QStringLiteral("_c_"));
            if (cut < 0) continue;
            const FGraphicPtr source = graphicOf(page, copyGid.left(cut));
            if (!source) continue;
            FGraphicPtr clone = source->clone();
            if (!clone) continue;
            clone->gid = copyGid;
            clones.append(clone);
        }
    }
    auto action = std::make_shared<FActionCopy>(page);
    attach(*action, page);
    action->userInfo = fetchUserInfoData(record);
    if (RecordRead::has(record, "curWidth") && RecordRead::has(record, "curHeight")) {
        const int w = Utils::getValue<int>(record, "curWidth", -1);
        const int h = Utils::getValue<int>(record, "curHeight", -1);
        // A non-positive size would mirror or collapse the copies at the next re-fit: absent.
        if (RecordRead::isSaneSide(w) && RecordRead::isSaneSide(h)) action->boardSize = QSizeF(w, h);
    }
    // Absent offsets are no shift (the constructor's -1 would throw the copies off the canvas).
    action->offsetRatio = QPointF(offsetOf(record, "offset_ratio_x"), offsetOf(record, "offset_ratio_y"));
    if (!clones.isEmpty()) action->justSetCopyList(clones);
    return action;
}

FActionPtr FActionCopyLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
