#include "parser/action/clearAll/f_action_clear_all_loader.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "action/f_action_clear_all.h"
#include "graphic/f_graphic_manager.h"
#include "parser/record_error.h"
#include "parser/record_read.h"
#include "platform/wb_log.h"

namespace {
// Ids named in the log line of ids that name no graphic, and how much of each.
constexpr qsizetype kMissingNamed = 5;
constexpr qsizetype kNamedLength = 64;
}  // namespace

FActionPtr FActionClearAllLoader::loadChildToAction4Remote(const ordered_json& record,
                                                           const FPagePtr& page) const {
    // The clear type is read before anything is hidden: a bad code must not leave graphics hidden
    // with no action to undo it.
    FClearAllEnum clearType = FClearAllEnum::selfType;
    if (const auto* code = RecordRead::find(record, "g_clear_type")) {
        const int value = RecordRead::intOf(*code, "g_clear_type");
        const auto parsed = FClearAllEnum::tryFromCode(value);
        if (!parsed) throw RecordError("Invalid Status code: " + std::to_string(value));
        clearType = *parsed;
    }
    QList<FGraphicPtr> hidden;
    if (const auto* list = RecordRead::find(record, "g_del"); list && list->is_array()) {
        // The first label of each graphic in the drawing list, found once for the whole list.
        QHash<QString, FGraphicPtr> labels;
        if (page->graphicManager) {
            for (const FGraphicPtr& d : page->graphicManager->drawingList) {
                if (d && !d->targetGid.isEmpty() && !labels.contains(d->targetGid)) labels.insert(d->targetGid, d);
            }
        }
        // Records list the labels too; each graphic is taken once.
        QSet<const FGraphic*> taken;
        const auto take = [&](const FGraphicPtr& g) {
            if (!taken.contains(g.get())) {
                taken.insert(g.get());
                hidden.append(g);
            }
        };
        QStringList missing;
        qsizetype missingCount = 0;
        for (const auto& entry : *list) {
            if (!entry.is_string()) continue;
            const QString id = entry.get<QString>();
            if (auto g = graphicOf(page, id)) {
                take(g);
            } else if (missingCount++ < kMissingNamed) {
                missing.append(id.left(kNamedLength));
            }
            if (const auto label = labels.constFind(id); label != labels.constEnd()) take(*label);
        }
        // One line for the ids that named nothing, however many: a few of them and their count.
        if (missingCount == 1) {
            WbLog::log(QStringLiteral("---f FActionClearAllLoader: no graphic ") + missing.front());
        } else if (missingCount > 1) {
            WbLog::log(QStringLiteral("---f FActionClearAllLoader: no graphic for %1 ids: ").arg(missingCount) +
                       missing.join(QStringLiteral(", ")) +
                       (missingCount > kMissingNamed ? QStringLiteral(", ...") : QString()));
        }
    }
    auto action = std::make_shared<FActionClearAll>(page);
    attach(*action, page);
    action->clearType = clearType;
    for (const FGraphicPtr& g : hidden) g->visible = false;
    action->graphics = hidden;
    return action;
}
