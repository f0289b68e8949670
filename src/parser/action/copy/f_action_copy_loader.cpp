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
    // The copy gids are read before anything is added to the page; the action finds their sources.
    std::vector<QString> copyGids;
    if (const auto* list = RecordRead::find(record, "g_cp")) {
        if (!list->is_array()) throw RecordError("\"g_cp\" is not a list");
        copyGids.reserve(list->size());
        for (const auto& entry : *list) copyGids.push_back(RecordRead::textOf(entry, "g_cp"));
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
    // Named before its copies are filed: a line about them names the record.
    if (const auto* id = RecordRead::find(record, "id"); id && id->is_string()) action->id = id->get<QString>();
    const bool whole = copyGids.size() <= kCopiesFiledAtOnce;
    action->justSetCopyList(std::move(copyGids));
    if (whole) (void)action->fileCopyList(std::chrono::steady_clock::time_point::max());
    return action;
}

FActionPtr FActionCopyLoader::loadChildToAction4Remote(const ordered_json& record, const FPagePtr& page) const {
    return loadChildToAction(record, page);
}
