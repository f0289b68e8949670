/*
 * Turns an action record into an action on a page. load4Remote checks the record and its author,
 * lets the kind's loadChildToAction4Remote build the action, then fills in author, id and state.
 * The static helpers serve the kind loaders; their gid lookups first try one shared slot, filled
 * by a FreshGraphic, before searching the page.
 */
#include "parser/action/f_action_loader.h"

#include "graphic/f_graphic_manager.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "model/utils.h"
#include "parser/record_error.h"
#include "parser/record_read.h"
#include "platform/wb_log.h"

FActionPtr FActionLoader::load4Remote(const FPagePtr& page, const ordered_json& record) const {
    if (!record.is_object()) throw RecordError("action record is not a map");
    if (!page) return nullptr;
    // A bad author record raises before the kind loader has changed anything.
    const auto author = fetchUserInfoData(record);
    FActionPtr action = loadChildToAction4Remote(record, page);
    if (!action) {
        // A record without an id is logged as null, which is how the default json value dumps.
        WbLog::log(QStringLiteral("---f FActionLoader: action not created from ") +
                   QString::fromStdString(record.value("id", ordered_json()).dump()));
        return nullptr;
    }
    // Some kind loaders, such as copy and delete, set the author themselves; the drawing and redo
    // loaders leave it to this line.
    if (!action->userInfo) action->userInfo = author;
    // Runs after the kind loader, so a text "id" replaces an id set there, such as the one redo
    // takes from "g_redo_id".
    if (const auto* id = RecordRead::find(record, "id"); id && id->is_string()) action->id = id->get<QString>();
    if (const auto* state = RecordRead::find(record, "state"); state && state->is_number_integer()) {
        action->state = RecordRead::intOf(*state, "state");
    }
    return action;
}

std::shared_ptr<FUserInfo> FActionLoader::fetchUserInfoData(const ordered_json& record) {
    if (!RecordRead::has(record, "a_u_info")) return nullptr;
    const ordered_json map = Utils::getValue<ordered_json>(record, "a_u_info", ordered_json::object());
    std::shared_ptr<FUserInfo> user;
    try {
        user = FUserInfo::fromMap(map);
    } catch (const std::invalid_argument& e) {
        throw RecordError(std::string("\"a_u_info\" is not a user record: ") + e.what());
    }
    const auto& local = GlobalDataManager::instance().currentUserInfo;
    // With no local user the inner test is false, so the author counts as remote.
    user->isRemoteMode = !(local && local->veskNumber == user->veskNumber);
    // Every action of an author refers to the author's one record.
    return user->authorRecordWithCacheMsg(true);
}

namespace {
// One slot for the whole process: it holds a single graphic, and a second FreshGraphic replaces
// the first.
FGraphicPtr& freshGraphic() {
    static FGraphicPtr graphic;
    return graphic;
}
}  // namespace

FActionLoader::FreshGraphic::FreshGraphic(FGraphicPtr graphic) { freshGraphic() = std::move(graphic); }
// Empties the slot whatever it holds, so the shortcut ends with the guard and the graphic is not
// kept alive by it.
FActionLoader::FreshGraphic::~FreshGraphic() { freshGraphic().reset(); }

FGraphicPtr FActionLoader::graphicOf(const FPagePtr& page, const QString& gid) {
    if (!page || !page->graphicManager) return nullptr;
    const FGraphicPtr& fresh = freshGraphic();
    if (fresh && fresh->gid == gid && page->graphicManager->gidSet.contains(gid)) {
        // The manager refuses a second graphic with the same id, so the one filed is this one
        // unless an older graphic holds the id; that is only ruled out by the search.
        const auto& all = page->graphicManager->allGraphics;
        // Compares pointers, not gids. If another graphic was added since, the full search below
        // decides.
        if (!all.isEmpty() && all.last() == fresh) return fresh;
    }
    return page->graphicManager->getGraphicById(gid);
}

void FActionLoader::attach(FAction& action, const FPagePtr& page) {
    action.page = page;
    action.sendToRemote = true;
}

QList<FGraphicPtr> FActionLoader::graphicsOfList(const ordered_json& record, const char* key,
                                                 const FPagePtr& page, bool strict) {
    QList<FGraphicPtr> out;
    const auto* list = RecordRead::find(record, key);
    if (!list || list->is_null()) return out;
    if (!list->is_array()) throw RecordError(std::string("\"") + key + "\" is not a list");
    for (const auto& entry : *list) {
        if (!entry.is_string()) {
            if (strict) throw RecordError(std::string("\"") + key + "\" holds an entry that is not text");
            continue;
        }
        // A gid listed twice gives its graphic twice, and the order of the list is kept.
        if (auto g = graphicOf(page, entry.get<QString>())) out.append(g);
    }
    return out;
}
