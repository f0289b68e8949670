/*
 * Makes shifted clones of graphics and keeps them undoable. Clones come either at once from live
 * sources, or from a stored record of copy gids that is worked off in slices until a deadline.
 * Both routes file the clones on the page and store the source's transform at the same index in a
 * parallel list. Undo and redo switch the clones' creation flag, and a canvas size change rebuilds
 * their placement from the stored transforms plus the offset.
 */
#include "action/f_action_copy.h"

#include <QHash>

#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_copy_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "model/math_utils.h"
#include "page/f_page.h"
#include "platform/wb_log.h"
#include "platform/wb_matrix.h"

FActionCopy::FActionCopy(const std::shared_ptr<FPage>& p) : FAction(p) {
    sendToRemote = true;
    // The board size at creation is kept because updateFrame4CanvasSizeChanged scales the offset
    // by it on an infinite board.
    const auto& gdm = GlobalDataManager::instance();
    boardSize = QSizeF(gdm.boardWidth, gdm.boardHeight);
}

// Must run before the clone is shifted: the re-fit adds the offset itself, so a shifted matrix
// would count it twice. The relative matrix is preferred; otherwise it is derived from the
// absolute one and the canvas size. With neither, an empty entry is still pushed, which keeps the
// indexes in step with `copies`.
void FActionCopy::rememberSourceTransform(const FGraphic& clone) {
    HeapMatrix relative = clone.relativeMatrix;
    if (!relative && clone.transformMatrix) {
        const QSizeF s = clone.canvasSize();
        relative = MathUtils::absoluteToRelativeMatrix(*clone.transformMatrix, s.width(), s.height());
    }
    sourceTransforms.push_back(std::move(relative));
}

void FActionCopy::setCopyList(const QList<FGraphicPtr>& sources) {
    copies.clear();
    sourceTransforms.clear();
    copies.reserve(sources.size());
    sourceTransforms.reserve(std::size_t(sources.size()));
    const auto p = getPage();
    for (const FGraphicPtr& source : sources) {
        // Null sources and failed clones are skipped before either list grows, so both lists keep
        // equal length.
        if (!source) continue;
        FGraphicPtr copy = source->clone();
        if (!copy) continue;
        copy->userInfo = userInfo;
        rememberSourceTransform(*copy);
        copies.append(copy);
        if (p && p->graphicManager) p->graphicManager->addGraphic(copy);
    }
    if (copies.isEmpty() && p && p->actionManager) p->actionManager->removeAction(self());
}

// Progress of one record between calls of fileCopyList: `next` is the index of the first gid not
// yet handled, and the counters add up over the slices for a single log line.
struct FActionCopy::RecordCopies {
    std::vector<QString> gids;
    std::size_t next = 0;
    std::shared_ptr<FUserInfo> author;
    // The page's count of filings when the record came: a graphic filed since is one of its copies.
    std::uint64_t filingsBefore = 0;
    // Each source taken, with the gid its copy took.
    QHash<const FGraphic*, QString> taken;
    qsizetype repeatedGids = 0;
    qsizetype repeatedSources = 0;
    qsizetype onPage = 0;
};

// Defined here because the unique_ptr member can destroy RecordCopies only where that struct is
// complete.
FActionCopy::~FActionCopy() = default;

// Replaces a record that is still unfinished. An empty list leaves nothing pending, so
// hasCopiesToFile is false afterwards.
void FActionCopy::justSetCopyList(std::vector<QString> copyGids) {
    copies.clear();
    sourceTransforms.clear();
    recordCopies.reset();
    if (copyGids.empty()) return;
    const auto p = getPage();
    auto list = std::make_unique<RecordCopies>();
    list->gids = std::move(copyGids);
    list->author = userInfo;
    list->filingsBefore = p && p->graphicManager ? p->graphicManager->filings : 0;
    recordCopies = std::move(list);
}

bool FActionCopy::fileCopyList(std::chrono::steady_clock::time_point deadline) {
    if (!recordCopies) return true;
    RecordCopies& list = *recordCopies;
    const auto p = getPage();
    FGraphicManager* graphics = p ? p->graphicManager.get() : nullptr;
    const auto& gdm = GlobalDataManager::instance();
    // Computed afresh for each slice from the current drawer size: a ratio of 0.1 on a drawer 1000
    // wide shifts by 100.
    const glm::dmat4 shift =
        WbMatrix::translation(offsetRatio.x() * gdm.drawerWidth, offsetRatio.y() * gdm.drawerHeight);
    // The maximum time point means no limit, and the clock is then not read.
    const bool timed = deadline != std::chrono::steady_clock::time_point::max();
    const QString marker = QStringLiteral("_c_");
    while (graphics && list.next < list.gids.size()) {
        // The index moves on before the entry is examined, so an entry that is left out is not
        // tried again in the next slice.
        QString gid = std::move(list.gids[list.next++]);
        // The last marker counts, so a copy of a copy resolves to its direct source: "a_c_1_c_2"
        // gives "a_c_1". Without a marker there is no source and the entry is skipped.
        const qsizetype cut = gid.lastIndexOf(marker);
        const FGraphicPtr source = cut < 0 ? nullptr : graphics->getGraphicById(gid.left(cut));
        // With filingsBefore at 10, a graphic filed as number 11 is refused as a source, while
        // number 10 is accepted.
        if (!source || source->filedAt > list.filingsBefore) {
            // No source on the page when the record came.
        } else if (const auto at = list.taken.constFind(source.get()); at != list.taken.cend()) {
            // The same source with the same copy gid counts as a repeated gid; with a different
            // copy gid it counts as a repeated source.
            ++(*at == gid ? list.repeatedGids : list.repeatedSources);
        } else if (graphics->gidSet.contains(gid)) {
            ++list.onPage;
        } else {
            // Noted before cloning, so a source whose clone fails still counts as taken. The gid
            // is copied here because it is moved into the clone below.
            list.taken.insert(source.get(), gid);
            if (FGraphicPtr copy = source->clone()) {
                copy->gid = std::move(gid);
                copy->userInfo = list.author;
                // Has to come before the shift, so that the stored transform is the source's own.
                rememberSourceTransform(*copy);
                copy->transform(shift);
                copy->transformEnd();
                copies.append(copy);
                graphics->addGraphic(copy);
            }
        }
        if (timed && std::chrono::steady_clock::now() >= deadline) break;
    }
    // If the page or its graphic manager is gone, the loop is skipped and this test fails; the
    // record is then dropped and true returned, so a caller repeating until true does not loop
    // forever.
    if (graphics && list.next < list.gids.size()) return false;
    if (const qsizetype left = list.repeatedGids + list.repeatedSources + list.onPage; left > 0) {
        WbLog::log(QStringLiteral("---f copy record %1: %2 entries left out (%3 repeated copy gids, %4 repeated "
                                  "sources, %5 copy gids already on the page)")
                       .arg(id)
                       .arg(left)
                       .arg(list.repeatedGids)
                       .arg(list.repeatedSources)
                       .arg(list.onPage));
    }
    // Ends the life of `list`, so the log line has to be built before it.
    recordCopies.reset();
    return true;
}

void FActionCopy::onStart(const FActionArg&) {
    const auto p = getPage();
    if (!p || !p->graphicManager) return;
    for (const FGraphicPtr& copy : copies) p->graphicManager->addGraphic(copy);
}

void FActionCopy::postCopyEnd() {
    const auto p = getPage();
    if (!p || !p->painter) return;
    requestDraw(std::make_shared<KIVCopyMsg>(KIVDrawerMessageType::copy_end, std::vector<FActionPtr>{self()}));
}

// Flags the undo or redo message as remote when the author is in remote mode or marked as a cached
// message; without an author it counts as local.
void FActionCopy::post(int type) {
    auto msg = std::make_shared<FSimpleDrawerMsg>(type, self());
    msg->isRemote = userInfo ? (userInfo->isRemoteMode || userInfo->isCacheMsg) : false;
    requestDraw(msg);
}

void FActionCopy::onDoing(const FActionArg&) { postCopyEnd(); }
void FActionCopy::onEnd(const FActionArg&) { postCopyEnd(); }
void FActionCopy::onAsync(const FActionArg&) { postCopyEnd(); }
void FActionCopy::onUndo() { post(KIVDrawerMessageType::copy_undo); }
void FActionCopy::onRedo() { post(KIVDrawerMessageType::copy_redo); }

std::optional<DirtyRect> FActionCopy::area() const {
    std::optional<DirtyRect> r;
    for (const FGraphicPtr& copy : copies) r = uniteDirty(r, copy->getBound());
    if (!r) return std::nullopt;
    return r->grown(5);
}

std::optional<DirtyRect> FActionCopy::updateEnd() { return area(); }

// The copies stay in the list and are not taken off the page here, so a redo sets the flag again
// instead of cloning anew.
std::optional<DirtyRect> FActionCopy::updateUndo() {
    for (const FGraphicPtr& copy : copies) copy->setCreationApplied(false);
    return area();
}

std::optional<DirtyRect> FActionCopy::updateRedo() {
    for (const FGraphicPtr& copy : copies) copy->setCreationApplied(true);
    return area();
}

// Releases the clones themselves as well as the references. A pending record is dropped too, after
// which fileCopyList returns true at once.
void FActionCopy::release() {
    for (const FGraphicPtr& copy : copies) copy->release();
    copies.clear();
    sourceTransforms.clear();
    recordCopies.reset();
}

// Resets just the matrices that exist, so an unset one stays unset. The stored source transforms
// are kept for the re-fit that rebuilds the copies.
void FActionCopy::resetTransformState() {
    for (const FGraphicPtr& copy : copies) {
        if (copy->transformMatrix) copy->transformMatrix = glm::dmat4(1.0);
        if (copy->relativeMatrix) copy->relativeMatrix = glm::dmat4(1.0);
    }
}

void FActionCopy::updateFrame4CanvasSizeChanged() {
    if (copies.isEmpty()) return;
    const auto& gdm = GlobalDataManager::instance();
    double w = gdm.drawerWidth;
    double h = gdm.drawerHeight;
    if (gdm.isInfinity && gdm.boardWidth > 0 && gdm.boardHeight > 0) {
        // Scales the offset from the board size at creation to the current one: drawer width 1000,
        // old board 800 and current board 1600 give w = 500, so a ratio of 0.1 shifts by 50.
        w = gdm.drawerWidth * boardSize.width() / gdm.boardWidth;
        h = gdm.drawerHeight * boardSize.height() / gdm.boardHeight;
    }
    const auto p = getPage();
    const QString marker = QStringLiteral("_c_");
    for (qsizetype i = 0; i < copies.size(); ++i) {
        const FGraphicPtr& copy = copies[i];
        const auto cut = copy->gid.lastIndexOf(marker);
        if (cut >= 0) {
            const QString sourceId = copy->gid.left(cut);
            const FGraphicPtr source =
                p && p->graphicManager ? p->graphicManager->getGraphicById(sourceId) : nullptr;
            // A copy whose source has left the page keeps its geometry.
            if (!source) continue;
            // `copies` is public and may hold more entries than the private transform list, hence
            // the bounds check.
            const HeapMatrix* kept = static_cast<size_t>(i) < sourceTransforms.size()
                                         ? &sourceTransforms[static_cast<size_t>(i)]
                                         : nullptr;
            if (kept && *kept) {
                const QSizeF s = copy->canvasSize();
                copy->transform(MathUtils::relativeToAbsoluteMatrix(**kept, s.width(), s.height()));
                copy->transformEnd();
            }
        }
        // Applied after the source's transform has been finished with its own transformEnd. A copy
        // whose gid has no marker gets this shift alone.
        copy->transform(WbMatrix::translation(offsetRatio.x() * w, offsetRatio.y() * h));
        copy->transformEnd();
    }
}
