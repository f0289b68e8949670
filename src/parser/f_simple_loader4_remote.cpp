#include "parser/f_simple_loader4_remote.h"

#include <algorithm>
#include <utility>

#include "action/f_action_copy.h"
#include "action/f_action_delete.h"
#include "action/f_action_manager.h"
#include "action/f_action_modify_graphic.h"
#include "action/f_action_rect_erasure.h"
#include "action/f_action_redo4_remote.h"
#include "action/f_action_transform_graphic.h"
#include "action/f_action_type.h"
#include "action/f_action_undo4_remote.h"
#include "action/f_user_action_queue.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "model/utils.h"
#include "page/f_page_manager.h"
#include "painter/custom_painter/f_page_path_bitmap_drawable.h"
#include "parser/record_error.h"
#include "parser/record_read.h"
#include "platform/wb_log.h"

namespace {

const char* const kAsync = "loadDataForAsync";
const char* const kServer = "loadDataFromServer";

QString prefixed(const char* where, const char* text) {
    return QStringLiteral("FSimpleLoader4Remote: ") + QString::fromLatin1(where) + QLatin1Char(' ') +
           QString::fromUtf8(text);
}

// Log lines quote records, but never whole histories.
// Written no further than the log line needs: a status may be megabytes.
void appendShort(std::string& out, const ordered_json& value, std::size_t max) {
    if (!value.is_structured()) {
        out += value.dump();
        return;
    }
    const bool object = value.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end() && out.size() <= max; ++it) {
        if (!first) out += ',';
        first = false;
        if (object) out += ordered_json(it.key()).dump() + ':';
        appendShort(out, *it, max);
    }
    out += object ? '}' : ']';
}

QString shortDump(const ordered_json& value) {
    constexpr std::size_t kMax = 2000;
    std::string text;
    appendShort(text, value, kMax);
    if (text.size() > kMax) {
        text.resize(kMax);
        text.append("...");
    }
    return QString::fromStdString(text);
}

// Whether the page's history already holds an action with that id (ever filed, done or undone).
bool historyHolds(const FPage& page, const QString& id) {
    if (!page.actionManager) return false;
    for (const auto& entry : page.actionManager->userQueues) {
        if (entry.second && entry.second->actionIds.contains(id)) return true;
    }
    return false;
}

// The background of a status entry replaces the page's only when it looks different, or when the
// page's has not painted yet (drawn before the canvas had a size).
bool sameLook(const FPageBgDrawable& a, const FPageBgDrawable& b) {
    return a.getType() == b.getType() && a.getBgColor() == b.getBgColor() &&
           a.getLineColor() == b.getLineColor() && !a.waitsForSize();
}

}  // namespace

FSimpleLoader4Remote::FSimpleLoader4Remote()
    : fPageManager(std::make_shared<FPageManager>(GlobalDataManager::instance().drawerWidth,
                                                  GlobalDataManager::instance().drawerHeight)),
      fPageManagerLoader(this) {}

std::optional<QSize> FSimpleLoader4Remote::readCanvasSize(const ordered_json& record) {
    const auto side = [&](const char* key) -> std::optional<long long> {
        const auto* v = RecordRead::find(record, key);
        if (!v || !v->is_number()) {
            WbLog::log(QStringLiteral("---f canvas size record without a number under ") +
                       QString::fromLatin1(key));
            return std::nullopt;
        }
        const double d = v->get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e12) return std::nullopt;
        return static_cast<long long>(d);
    };
    const auto w = side("ws_w");
    const auto h = side("ws_h");
    if (!w || !h) return std::nullopt;
    if (!RecordRead::isSaneSide(*w) || !RecordRead::isSaneSide(*h)) {
        WbLog::log(QStringLiteral("---f canvas size ignored: %1 x %2").arg(*w).arg(*h));
        return std::nullopt;
    }
    return QSize(static_cast<int>(*w), static_cast<int>(*h));
}

FPagePtr FSimpleLoader4Remote::pageOfEnvelope(const ordered_json& envelope,
                                              const std::shared_ptr<FPageManager>& manager,
                                              const char* where) const {
    const auto* pageId = RecordRead::find(envelope, "a_cp_id");
    if (!pageId || !pageId->is_string() || pageId->get_ref<const std::string&>().empty()) {
        WbLog::log(prefixed(where, "这里解析action获取不到pageid"));
        return nullptr;
    }
    const QString id = pageId->get<QString>();
    FPagePtr page = manager ? manager->getPageById(id) : nullptr;
    if (!page) WbLog::log(prefixed(where, "没有找到对应的page，pageid为 -> ") + id);
    return page;
}

void FSimpleLoader4Remote::applyEnvelope(const ordered_json& envelope, const FPagePtr& page, Road road,
                                         const char* where) {
    const ordered_json& actionMap = envelope["a"];
    const int actionType = Utils::getValue<int>(actionMap, "type", -1);
    const auto actionLoader = actionManagerLoader->getActionLoader(actionType);
    const ordered_json* graphicMap = RecordRead::find(envelope, "g");
    // Without its graphic record a drawing action would be filed for nothing, or for a graphic
    // already on the page.
    if (graphicMap && !graphicMap->is_object())
        throw RecordError("\"g\" is not a graphic record: " + graphicMap->dump().substr(0, 80));
    const int graphicType = graphicMap ? Utils::getValue<int>(*graphicMap, "type", -1) : -1;
    const auto graphicLoader = graphicMap ? getGraphicLoader(graphicType) : nullptr;
    if (!actionLoader && road != Road::history) return;

    // A repeated envelope would re-run loaders that change the page (re-hide, re-copy, re-modify).
    if (const auto* id = RecordRead::find(actionMap, "id"); id && id->is_string()) {
        if (historyHolds(*page, id->get<QString>())) {
            WbLog::log(prefixed(where, "重复的action，已忽略 -> ") + id->get<QString>());
            return;
        }
    }

    FGraphicPtr graphic;
    if (graphicMap && graphicLoader) graphic = graphicLoader->load4Remote(*graphicMap);
    if (graphic) {
        page->graphicManager->addGraphic(graphic);
        if (FGraphicManager::canBeAdd2AutoUpdateColorSet(graphic.get())) {
            FGraphicManager::updateAutoColorGraphic(graphic, page.get());
        }
    } else if (road == Road::history && graphicMap) {
        // Editing actions carry no graphic record: only one that was sent and not read is a failure.
        WbLog::log(prefixed(where, "fgraphic 创建失败了 ") + FActionType::describe(actionType) +
                   QLatin1Char(' ') + FGraphicType::nameOf(graphicType) + QLatin1Char(' ') +
                   (graphicLoader ? QStringLiteral("fGraphicLoader") : QStringLiteral("没有fGraphicLoader")));
    } else if (graphicMap && graphicLoader) {
        WbLog::log(prefixed(where, "fgraphic 创建失败了"));
    }

    const FActionLoader::FreshGraphic fresh(graphic);
    const FActionPtr action = actionLoader ? actionLoader->load4Remote(page, actionMap) : nullptr;
    if (!action) {
        if (road == Road::history) {
            WbLog::log(prefixed(where, "faction没有创建成功 ") + FActionType::describe(actionType));
        } else {
            WbLog::log(prefixed(where, "faction没有创建成功"));
        }
        return;
    }
    // Authors are shared records (FUserInfo::authorRecord): the flag is another record, not a change.
    if (road != Road::history && action->userInfo)
        action->userInfo = action->userInfo->authorRecordWithCacheMsg(false);
    if (graphic) graphic->userInfo = action->userInfo;

    // A long copy is in the history at once and files its copies over the next calls
    // (continuePendingWork); live, its drawer step waits for the last of them.
    const auto copy = std::dynamic_pointer_cast<FActionCopy>(action);
    const bool stepped = copy && copy->hasCopiesToFile();
    if (stepped) {
        pendingCopy = copy;
        pendingCopyPosts = road == Road::live;
    }

    FActionManager& history = *page->actionManager;
    // Effects a drawer brings about happen exactly once: through the drawer when the page is on
    // screen and a message is posted, directly otherwise. A history posts no message, wherever its
    // pages are.
    const bool noDrawer = road == Road::history || page->painter == nullptr;
    const int type = action->getType();
    if (type == FActionType::action_undo || type == FActionType::action_redo) {
        const bool undo = type == FActionType::action_undo;
        const QString target = undo ? std::static_pointer_cast<FActionUndo4Remote>(action)->undoActionId
                                    : std::static_pointer_cast<FActionRedo4Remote>(action)->redoActionId;
        if (target.isEmpty()) {
            WbLog::log((undo ? QStringLiteral("undo action id为空!!! -> ")
                             : QStringLiteral("redo action id为空!!! -> ")) +
                       action->id);
            return;
        }
        // Live, the action's own replay undoes (or redoes) the target; doing it here as well would
        // take a second action of that id when two authors' queues hold one.
        FActionPtr done;
        if (road == Road::live) {
            action->async();
            done = undo ? std::static_pointer_cast<FActionUndo4Remote>(action)->target
                        : std::static_pointer_cast<FActionRedo4Remote>(action)->target;
        } else {
            done = undo ? history.undoActionById(target).action : history.redoActionById(target).action;
        }
        if (noDrawer) {
            // The action that was undone, not merely the first of that id (which may be another's).
            if (done) {
                if (undo) {
                    (void)done->updateUndo();
                } else {
                    (void)done->updateRedo();
                }
            } else if (road == Road::history) {
                WbLog::log((undo ? QStringLiteral("未找到对应的undoAction id为 -> ")
                                 : QStringLiteral("未找到对应的redoAction id为 -> ")) +
                           target);
            }
        }
    } else if (type == FActionType::action_recterasure) {
        const auto erasure = std::static_pointer_cast<FActionRectErasure>(action);
        if (!erasure->createdGraphics.isEmpty() || !erasure->erasedGraphics.isEmpty())
            history.addAction(action);
        if (road == Road::live) action->async();
    } else {
        // Delete and transform change the graphics only in their end step, which nothing posts on
        // these roads: the history and the increment apply it here.
        const bool direct = road != Road::live || noDrawer;
        if (road == Road::history) {
            if (type == FActionType::action_delete || type == FActionType::action_modifygraphic) {
                (void)action->updateEnd();
            }
            if (type == FActionType::action_transformgraphic) {
                std::static_pointer_cast<FActionTransformGraphic>(action)->transform4Async();
            }
            history.addAction(action);
        } else {
            history.addAction(action);
            if (road == Road::live && !stepped) action->async();
            if (direct && type == FActionType::action_delete) (void)action->updateEnd();
            if (direct && type == FActionType::action_transformgraphic) {
                std::static_pointer_cast<FActionTransformGraphic>(action)->transform4Async();
            }
        }
    }
}

bool FSimpleLoader4Remote::hasPendingWork() const { return pendingCopy != nullptr; }

bool FSimpleLoader4Remote::continuePendingWork(std::chrono::steady_clock::time_point deadline) {
    if (!pendingCopy) return true;
    try {
        if (!pendingCopy->fileCopyList(deadline)) return false;
    } catch (const std::exception& e) {
        // What was filed stays (and is drawn); the rest of the record is dropped.
        WbLog::log(QStringLiteral("FSimpleLoader4Remote: copy record left unfinished: ") + QString::fromUtf8(e.what()));
    }
    const auto done = std::exchange(pendingCopy, nullptr);
    if (std::exchange(pendingCopyPosts, false)) done->async();
    return true;
}

void FSimpleLoader4Remote::finishPendingWork(const char* where) {
    if (!pendingCopy) return;
    WbLog::log(prefixed(where, "a record was still being applied, finished first"));
    (void)continuePendingWork(std::chrono::steady_clock::time_point::max());
}

void FSimpleLoader4Remote::loadDataForAsync(const ordered_json& envelope,
                                            const std::shared_ptr<FPageManager>& manager, bool live) {
    finishPendingWork(kAsync);
    try {
        const auto* actionMap = RecordRead::find(envelope, "a");
        if (!actionMap || !actionMap->is_object()) {
            WbLog::log("---f loadDataForAsync 没有actionMap");
            return;
        }
        if (!actionManagerLoader->getActionLoader(Utils::getValue<int>(*actionMap, "type", -1))) return;
        const FPagePtr page = pageOfEnvelope(envelope, manager, kAsync);
        if (!page) return;
        applyEnvelope(envelope, page, live ? Road::live : Road::increment, kAsync);
    } catch (const std::exception& e) {
        WbLog::log(prefixed(kAsync, "envelope skipped: ") + QString::fromUtf8(e.what()));
    }
}

void FSimpleLoader4Remote::loadDataForWBStatus(const ordered_json& status,
                                               const std::shared_ptr<FPageManager>& manager) {
    finishPendingWork("loadDataForWBStatus");
    try {
        if (!manager) return;
        const qint64 ts = Utils::getValue<qint64>(status, "ts", 0);
        if (ts <= latestStatusTs) {
            WbLog::log(
                "loadDataForWBStatus 中 "
                "，新获取的指令时间戳小于或者等于了最新的时间戳，说明是之前的指令被拉回来了");
            return;
        }
        ListedPages listed = listedPages(status);
        // A board makes no page past the limit, so no sound status names more; applying one would
        // also hold every board for the pages it makes. Refused, it changes nothing.
        if (listed.ids.size() > std::size_t(FPageManager::kMaxPages)) {
            WbLog::log(QStringLiteral("---f loadDataForWBStatus: status refused, it names more than %1 pages")
                           .arg(FPageManager::kMaxPages));
            return;
        }
        latestStatusTs = ts;
        applyStatus(listed, status, manager);
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("---f loadDataForWBStatus: status skipped: ") +
                   QString::fromUtf8(e.what()));
    }
}

FSimpleLoader4Remote::ListedPages FSimpleLoader4Remote::listedPages(const ordered_json& status) {
    ListedPages listed;
    const auto* pd = RecordRead::find(status, "pd");
    const bool pdIsList =
        pd && pd->is_array() &&
        std::all_of(pd->begin(), pd->end(), [](const ordered_json& e) { return e.is_object(); });
    if (!pdIsList) return listed;
    for (const auto& entry : *pd) {
        const auto* id = RecordRead::find(entry, "id");
        if (!id || !id->is_string()) continue;
        const QString key = id->get<QString>();
        const auto known = listed.entries.find(key);
        if (known != listed.entries.end()) {
            *known = &entry;
            continue;
        }
        // One past the limit is enough to refuse the record.
        if (listed.ids.size() > std::size_t(FPageManager::kMaxPages)) break;
        listed.ids.push_back(key);
        listed.entries.insert(key, &entry);
    }
    return listed;
}

void FSimpleLoader4Remote::applyStatus(const ListedPages& listed, const ordered_json& status,
                                       const std::shared_ptr<FPageManager>& manager) {
    const std::vector<QString>& ids = listed.ids;
    // A list that names no page at all is no list: it must not remove every page.
    if (ids.empty()) {
        if (manager->pages.empty()) (void)manager->generatePage();
        return;
    }

    auto& pages = manager->pages;
    // The first page of each id, as getPageById finds it. Only listed ids are looked up, and pages
    // taken out below are the unlisted ones, so the table stays right while the list changes.
    QHash<QString, FPagePtr> byId;
    for (const auto& page : pages) {
        if (page && !byId.contains(page->id)) byId.insert(page->id, page);
    }
    // Removed pages stay alive until the selection below, so the listeners are told which page
    // left the screen.
    std::vector<FPagePtr> removed;
    for (auto i = static_cast<std::ptrdiff_t>(pages.size()) - 1; i >= 0; --i) {
        if (!pages[static_cast<size_t>(i)] || !listed.entries.contains(pages[static_cast<size_t>(i)]->id)) {
            removed.push_back(pages[static_cast<size_t>(i)]);
            pages.erase(pages.begin() + i);
        }
    }
    if (pages.empty()) manager->currentPageIndex = -1;

    int position = 0;
    for (const QString& id : ids) {
        const ordered_json& entry = *listed.entries.value(id);
        try {
            FPagePtr page = byId.value(id);
            if (!page) {
                page = load(entry);
                if (page) {
                    manager->addPageAt(page, position++);
                    page->actionManager->delegate = manager;
                }
                continue;
            }
            if (const FPageBgDrawablePtr bg = loadBackground(entry)) {
                if (const auto picture = std::dynamic_pointer_cast<FPagePathBitmapDrawable>(bg)) {
                    // The picture already shown needs no new download (each one would cancel the last).
                    const auto shown = std::dynamic_pointer_cast<FPagePathBitmapDrawable>(page->bgDrawable);
                    if (!shown || shown->imageUrl != picture->imageUrl ||
                        shown->bgColor != picture->bgColor || shown->localPath.isEmpty()) {
                        startPictureBackground(page, *picture);
                    }
                } else if (!page->bgDrawable || !sameLook(*page->bgDrawable, *bg)) {
                    page->setBackground(bg);
                }
            }
            const auto at = std::find(pages.begin(), pages.end(), page);
            const int index = static_cast<int>(at - pages.begin());
            if (index != position) {
                pages.erase(at);
                manager->addPageAt(page, position);
            }
            ++position;
        } catch (const std::exception& e) {
            WbLog::log(QStringLiteral("---f status page entry skipped: ") + id + QStringLiteral(": ") +
                       QString::fromUtf8(e.what()));
        }
    }

    const int cp = Utils::getValue<int>(status, "cp", 0);
    // The listeners are told whenever the page object at the index changed, even at the same index.
    if (!manager->selectPage(cp) && !manager->getActivePage() && !pages.empty()) (void)manager->selectPage(0);
}

void FSimpleLoader4Remote::loadDataFromServer(const ordered_json& status,
                                              const std::vector<ordered_json>& envelopes) {
    beginHistory(status, envelopes.size());
    for (const ordered_json& envelope : envelopes) {
        applyHistoryEnvelope(envelope);
        (void)continuePendingWork(std::chrono::steady_clock::time_point::max());
    }
    endHistory();
}

void FSimpleLoader4Remote::beginHistory(const ordered_json& status, std::size_t envelopes) {
    finishPendingWork(kServer);
    WbLog::log(QStringLiteral("loadDataFromServer status -> ") + shortDump(status));
    historyTs = 0;
    try {
        historyTs = Utils::getValue<qint64>(status, "ts", 0);
        // A stale stamp still builds the pages: this history is the snapshot the board joins with.
        if (historyTs <= latestStatusTs) {
            WbLog::log(
                "loadDataFromServer 中 "
                "，新获取的指令时间戳小于或者等于了最新的时间戳，说明是之前的指令被拉回来了");
        }
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("---f loadDataFromServer: status time stamp unreadable: ") +
                   QString::fromUtf8(e.what()));
    }
    if (fPageManager) fPageManager->release();
    const auto& gdm = GlobalDataManager::instance();
    const auto manager = std::make_shared<FPageManager>(gdm.drawerWidth, gdm.drawerHeight);
    fPageManager = manager;
    historyStatusEmpty = !status.is_object() || status.empty();

    if (const auto* pd = RecordRead::find(status, "pd"); pd && pd->is_array()) {
        for (const auto& entry : *pd) {
            // No sound status names more pages than a board makes; the first of them are the
            // board to join, and the history's envelopes on the others find no page.
            if (manager->pages.size() >= std::size_t(FPageManager::kMaxPages)) {
                WbLog::log(QStringLiteral("---f loadDataFromServer: status names more than %1 pages, the rest left out")
                               .arg(FPageManager::kMaxPages));
                break;
            }
            try {
                if (FPagePtr page = load(entry)) {
                    page->actionManager->delegate = manager;
                    manager->addPage(page);
                }
            } catch (const std::exception& e) {
                WbLog::log(QStringLiteral("---f loadDataFromServer: page entry skipped: ") +
                           QString::fromUtf8(e.what()));
            }
        }
    }
    // The board never ends up without a page, whatever the status held.
    if (manager->pages.empty()) (void)manager->generatePage();
    const int cp = historyStatusEmpty ? 0 : Utils::getValue<int>(status, "cp", 0);
    if (!manager->selectPage(cp)) (void)manager->selectPage(0);
    // Room for each page's share of the envelopes, made before the first arrives: filling the page
    // then grows no container. A page that gets more grows as it goes.
    if (envelopes > 0) {
        const std::size_t pages = manager->pages.size();
        const auto share = static_cast<qsizetype>((envelopes + pages - 1) / pages);
        for (const auto& page : manager->pages) {
            if (page && page->graphicManager) page->graphicManager->reserve(share);
        }
    }
}

void FSimpleLoader4Remote::applyHistoryEnvelope(const ordered_json& envelope) {
    finishPendingWork(kServer);
    const auto& manager = fPageManager;
    if (!manager) return;
    try {
        const auto* actionMap = RecordRead::find(envelope, "a");
        if (!actionMap || !actionMap->is_object()) {
            WbLog::log(prefixed(kServer, "没有actionMap"));
            return;
        }
        FPagePtr page;
        if (historyStatusEmpty) {
            const auto* pageId = RecordRead::find(envelope, "a_cp_id");
            if (!pageId || !pageId->is_string() || pageId->get_ref<const std::string&>().empty()) {
                WbLog::log(prefixed(kServer, "这里解析action获取不到pageid"));
                return;
            }
            page = manager->pages.front();
        } else {
            page = pageOfEnvelope(envelope, manager, kServer);
        }
        if (!page) return;
        applyEnvelope(envelope, page, Road::history, kServer);
    } catch (const std::exception& e) {
        WbLog::log(prefixed(kServer, "envelope skipped: ") + QString::fromUtf8(e.what()));
    }
}

void FSimpleLoader4Remote::endHistory() {
    finishPendingWork(kServer);
    latestStatusTs = std::max(latestStatusTs, historyTs);
}

void FSimpleLoader4Remote::loadIncrementDataFromServer(const ordered_json& status,
                                                       const std::vector<ordered_json>& envelopes,
                                                       const std::shared_ptr<FPageManager>& manager) {
    WbLog::log("处理增量历史消息（断线重连后）");
    loadDataForWBStatus(status, manager);
    for (const ordered_json& envelope : envelopes) {
        loadDataForAsync(envelope, manager, false);
        (void)continuePendingWork(std::chrono::steady_clock::time_point::max());
    }
}
