#include "parser/action/copy/f_action_copy_loader.h"

#include <QSet>

#include "action/f_action_copy.h"
#include "graphic/f_graphic_manager.h"
#include "model/utils.h"
#include "parser/record_error.h"
#include "parser/record_read.h"
#include "platform/wb_log.h"

namespace {
// An offset a peer may send: finite and within the coordinate range; anything else is no shift.
double offsetOf(const ordered_json& record, const char* key) {
    if (!RecordRead::has(record, key)) return 0.0;
    const double v = Utils::getValue<double>(record, key, 0.0);
    return std::isfinite(v) && std::fabs(v) <= RecordRead::kMaxCoordinate ? v : 0.0;
}
}  // namespace

FActionPtr FActionCopyLoader::loadChildToAction(const ordered_json& record, const FPagePtr& page) const {
    // The copy gids are read and the sources cloned before anything is added to the page. A sound
    // record (the one a board's own copy writes) names each source once under a copy gid of its own
    // that no graphic on the page holds: a repeated source or copy gid would clone a graphic many
    // times for one record, each clone as large as its source, so only the first entry of each is
    // taken, and a copy gid already on the page is left out before its clone is made.
    QList<FGraphicPtr> clones;
    if (const auto* list = RecordRead::find(record, "g_cp")) {
        if (!list->is_array()) throw RecordError("\"g_cp\" is not a list");
        QSet<QString> copyGids;
        QSet<const FGraphic*> sources;
        qsizetype repeatedGids = 0, repeatedSources = 0, onPage = 0;
        for (const auto& entry : *list) {
            const QString copyGid = RecordRead::textOf(entry, "g_cp");
            const qsizetype cut = copyGid.lastIndexOf(QStringLiteral("_c_"));
            if (cut < 0) continue;
            if (copyGids.contains(copyGid)) {
                ++repeatedGids;
                continue;
            }
            const FGraphicPtr source = graphicOf(page, copyGid.left(cut));
            if (!source) continue;
            if (page->graphicManager->gidSet.contains(copyGid)) {
                ++onPage;
                continue;
            }
            if (sources.contains(source.get())) {
                ++repeatedSources;
                continue;
            }
            copyGids.insert(copyGid);
            sources.insert(source.get());
            FGraphicPtr clone = source->clone();
            if (!clone) continue;
            clone->gid = copyGid;
            clones.append(clone);
        }
        if (repeatedGids + repeatedSources + onPage > 0) {
            const auto* id = RecordRead::find(record, "id");
            WbLog::log(QStringLiteral("---f copy record %1: %2 entries left out (%3 repeated copy gids, %4 repeated "
                                      "sources, %5 copy gids already on the page)")
                           .arg(id && id->is_string() ? id->get<QString>() : QString())
                           .arg(repeatedGids + repeatedSources + onPage)
                           .arg(repeatedGids)
                           .arg(repeatedSources)
                           .arg(onPage));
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
