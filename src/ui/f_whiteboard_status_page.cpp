// The screen state's page members: the page manager it shows, page selection, availability
// reports for the host, the dark-background test, default backgrounds and the PNG export.

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include "action/f_action.h"
#include "action/f_action_manager.h"
#include "action/f_user_action_queue.h"
#include "gesture/f_gesture.h"
#include "gesture/f_gesture_dispatcher.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/kiv_page_msg.h"
#include "message/page_change_data.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_constants.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/custom_painter/dot_drawable.h"
#include "painter/custom_painter/empty_bg_drawable.h"
#include "platform/wb_log.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/f_whiteboard_status_state.h"
#include "ui/snapshot_paint.h"

namespace {
QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// Why a snapshot may not go to `path`, or none. A NUL would cut the name short in the file system,
// and the rename that ends the write would replace a FIFO or a device node by a PNG: a snapshot
// goes only where nothing is yet or onto a regular file (a link is judged by what it points to).
std::optional<QString> refusedSnapshotPath(const QString& path) {
    if (path.contains(QChar(u'\0'))) return QStringLiteral("the path holds a NUL character");
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists()) return QStringLiteral("a symbolic link to nothing");
    if (info.exists() && !info.isFile()) return QStringLiteral("not a regular file");
    return std::nullopt;
}

// A path as the log and the host's answer show it: a NUL written out.
QString shownPath(QString path) { return path.replace(QChar(u'\0'), QStringLiteral("\\0")); }
}  // namespace

void FWhiteBoardStatusState::initPageManager() {
    auto manager = std::make_shared<FPageManager>(1920, 1080);
    manager->pageListeners.push_back(this);
    manager->generatePage();
    // Stored first: the selection below reaches onPageSelected, which reads it.
    pageManager = manager;
    manager->selectPage(0);
}

void FWhiteBoardStatusState::changePageManager(const std::shared_ptr<FPageManager>& newManager) {
    if (!newManager) {
        WbLog::log("---f changePageManager without a page manager, ignored");
        return;
    }
    // A snapshot being painted shows the page that is about to go.
    finishPageWork();
    // A stroke or selection in progress belongs to a page that is about to be released.
    stopEveryActiveGesture();
    if (pageManager && pageManager != newManager) {
        pageManager->removeListener(this);
        pageManager->release();
    }
    // A history whose selected index lies outside its pages would leave a blank board on which no
    // tool works until the next status; its first page is shown instead.
    if (!newManager->getActivePage() && !newManager->pages.empty()) {
        WbLog::log("---f page manager without a selected page: the first page is selected");
        newManager->selectPage(0);
    }
    pageManager = newManager;
    if (std::find(newManager->pageListeners.begin(), newManager->pageListeners.end(), this) ==
        newManager->pageListeners.end()) {
        newManager->pageListeners.push_back(this);
    }
    if (pageManagerSwitchListener) pageManagerSwitchListener->onPageManagerChange();
    currentPage = newManager->getActivePage();
    for (const auto& dispatcher : gestureDispatchers) {
        if (dispatcher) dispatcher->attachPage(currentPage);
    }
    if (currentPage) {
        currentPage->setPainter(whiteboardPainter);
        currentPage->reload();
    }
    if (whiteboardPainter) {
        whiteboardPainter->requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::first_draw));
    }
}

void FWhiteBoardStatusState::stopEveryActiveGesture() {
    for (const auto& dispatcher : gestureDispatchers) {
        if (!dispatcher) continue;
        if (const auto gesture = dispatcher->activeGesture()) gesture->stop();
    }
}

void FWhiteBoardStatusState::resetPageOnScreen() {
    const auto page = currentPage ? currentPage : (pageManager ? pageManager->getActivePage() : nullptr);
    if (!whiteboardPainter || !page) return;
    finishPageWork();
    // As for a page change, a stroke, shape, erasure, drag or text in progress ends first: left
    // running, it would end its action on the emptied page, outside the history that the reset
    // emptied, and reach the peers from there.
    stopEveryActiveGesture();
    // What it ended, and whatever else of the page still waits to be sent, goes with the page: the
    // other boards empty it at the reset, and these would come after it and stay there alone.
    ++page->resets;
    std::erase_if(heldActionSends,
                  [&](const HeldSend& held) { return held.action && held.action->getPage() == page; });
    whiteboardPainter->requestDraw(
        std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::page_reset, page));
    // Handled now, after what waited before it: the next pointer event finds the page empty.
    if (whiteboardPainter->messageQueue) whiteboardPainter->messageQueue->drain();
}

void FWhiteBoardStatusState::onPageManagerChangedFromHistoryData(const std::shared_ptr<FPageManager>& manager) {
    changePageManager(manager);
    if (currentPage && currentPage->actionManager) currentPage->actionManager->forceUpdateActionStatus();
}

void FWhiteBoardStatusState::carryOverOfflineWork(const std::shared_ptr<FPage>& from,
                                                  const std::shared_ptr<FPage>& to) {
    if (!from || !to || from == to || !from->graphicManager || !to->graphicManager || !from->actionManager ||
        !to->actionManager) {
        return;
    }
    // Over the history's graphics, in the order they were drawn.
    const auto graphics = from->graphicManager->drawingList;
    int moved = 0;
    for (const auto& g : graphics) {
        if (!g || g->kind == FGraphic::kindNameLabel) continue;
        from->graphicManager->removeGraphic(g);
        to->graphicManager->addGraphic(g);
        g->reload();  // the old page's release dropped its caches
        ++moved;
    }
    for (const auto& [key, queue] : from->actionManager->userQueues) {
        if (!queue) continue;
        for (const auto& action : queue->undoList) {
            if (!action) continue;
            action->page = to;
            to->actionManager->addAction(action);
        }
        // Undone ones stay undone: filed, then put back on the redo list in their order.
        const std::vector<std::shared_ptr<FAction>> undone(queue->redoList.begin(), queue->redoList.end());
        std::vector<std::shared_ptr<FAction>> filed;
        for (const auto& action : undone) {
            if (!action) continue;
            action->page = to;
            if (to->actionManager->addAction(action)) filed.push_back(action);
        }
        if (auto* target = filed.empty() ? nullptr : to->actionManager->findQueue(key)) {
            for (std::size_t i = 0; i < filed.size() && !target->undoList.empty(); ++i)
                target->undoList.pop_back();
            target->redoList.assign(filed.begin(), filed.end());
        }
    }
    WbLog::log(
        QStringLiteral("---f drawn before the first history: %1 graphics moved onto page ").arg(moved) +
        to->id);
    to->actionManager->forceUpdateActionStatus();
    if (whiteboardPainter && to == currentPage) {
        whiteboardPainter->requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::first_draw));
    }
}

void FWhiteBoardStatusState::onPageSelected(const std::shared_ptr<FPage>& oldPage,
                                            const std::shared_ptr<FPage>& newPage) {
    currentPage = newPage;
    for (const auto& dispatcher : gestureDispatchers) {
        if (!dispatcher) continue;
        if (const auto gesture = dispatcher->activeGesture()) gesture->stop();
        dispatcher->attachPage(newPage);
    }
    if (!whiteboardPainter) return;
    auto data = std::make_shared<PageChangeData>();
    data->oldPage = oldPage;
    data->newPage = newPage;
    whiteboardPainter->requestDraw(std::make_shared<KIVPageMsg>(KIVDrawerMessageType::fpage_change, data));
    whiteboardPainter->updateClearItemStatus();
    whiteboardPainter->updateUndoRedoItemStatusByForce();
    if (!isApplyingStatus) changeAutoColorByBgType();
}

void FWhiteBoardStatusState::onPageUndoEnable(const std::shared_ptr<FPage>& page, bool enabled) {
    if (!pageManager || !page || page != pageManager->getActivePage()) return;
    WbLog::log(QStringLiteral("UndoEnable:") + boolText(enabled));
    sendHostCallback(QStringLiteral("undoEnableCompleteCallback"), enabled);
}

void FWhiteBoardStatusState::onPageRedoEnable(const std::shared_ptr<FPage>& page, bool enabled) {
    if (!pageManager || !page || page != pageManager->getActivePage()) return;
    WbLog::log(QStringLiteral("RedoEnable:") + boolText(enabled));
    sendHostCallback(QStringLiteral("redoEnableCompleteCallback"), enabled);
}

void FWhiteBoardStatusState::onPageClearEnable(const std::shared_ptr<FPage>& page, bool enabled) {
    if (!pageManager || !page || page != pageManager->getActivePage()) return;
    WbLog::log(QStringLiteral("ClearEnable:") + boolText(enabled));
    sendHostCallback(QStringLiteral("clearEnableCompleteCallback"), enabled);
}

void FWhiteBoardStatusState::onPageManagerChange() {
    if (!whiteboardPainter) return;
    whiteboardPainter->relayoutDrawer();
    whiteboardPainter->updateClearItemStatus();
    whiteboardPainter->updateUndoRedoItemStatusByForce();
    changeAutoColorByBgType();
}

void FWhiteBoardStatusState::changeAutoColorByBgType() {
    const auto page = pageManager ? pageManager->getActivePage() : nullptr;
    if (!page) return;
    const auto* dots = dynamic_cast<const DotDrawable*>(page->bgDrawable.get());
    if (dots == nullptr) return;
    isDarkMode = dots->getBgColor().rgba() == DefaultBgColors::DarkBgColor().rgba();
    WbLog::log(QStringLiteral("isDarkMode:") + boolText(isDarkMode));
    sendHostCallback(QStringLiteral("bgColorChangeCallback"), isDarkMode);
}

void FWhiteBoardStatusState::setDefaultPageBgDrawable() {
    setPageBackgroundDrawable(GlobalDataManager::instance().isInfinity ? WBBgType::empty : WBBgType::dot);
}

void FWhiteBoardStatusState::setPageBackgroundDrawable(int type) {
    if (!pageManager || pageManager->pages.empty() || !pageManager->pages.front()) return;
    FPageBgDrawablePtr background;
    if (type == WBBgType::dot) {
        auto dots = std::make_shared<DotDrawable>();
        dots->bgColor = DefaultBgColors::DarkBgColor();
        dots->bgDotColor = DefaultBgColors::DotColor();
        background = dots;
    } else if (type == WBBgType::empty) {
        background = std::make_shared<EmptyBgDrawable>();
    } else {
        return;
    }
    pageManager->pages.front()->setBackground(background);
}

void FWhiteBoardStatusState::exportSinglePage(const QString& filePath, SnapshotWriter::Under background,
                                              ExportDone done) {
    const auto failed = [&done](const QString& why) {
        WbLog::log(QStringLiteral("---f snapshot failed: ") + why);
        if (done) done(std::nullopt, why);
    };
    const auto page = pageManager ? pageManager->getActivePage() : nullptr;
    if (!page) return failed(QStringLiteral("no page on screen"));
    // The path comes from outside: a relative one would land wherever the process happens to run.
    if (filePath.isEmpty() || !QDir::isAbsolutePath(filePath))
        return failed(QStringLiteral("not an absolute path: ") + shownPath(filePath));
    if (const auto refused = refusedSnapshotPath(filePath))
        return failed(*refused + QStringLiteral(": ") + shownPath(filePath));
    // What came before the snapshot shows in it: a clear or an undo changes the graphics in its
    // drawer step, which would otherwise run after the paint.
    if (whiteboardPainter && whiteboardPainter->messageQueue) whiteboardPainter->messageQueue->drain();
    // With a background picture the graphics alone, which the write lays over the picture.
    auto paint = std::make_shared<SnapshotPaint>(*page, !background);
    auto write = [this, paint, filePath, background = std::move(background), done = std::move(done)]() mutable {
        writeSnapshot(paint->take(), filePath, std::move(background), std::move(done));
    };
    if (paint->paintUntil(std::chrono::steady_clock::now() + pageWork.sliceBudget())) return write();
    runPageWork([paint, write = std::move(write)](std::chrono::steady_clock::time_point deadline) mutable {
        if (!paint->paintUntil(deadline)) return false;
        write();
        return true;
    });
}

void FWhiteBoardStatusState::writeSnapshot(QImage image, const QString& filePath, SnapshotWriter::Under background,
                                           ExportDone done) {
    if (image.isNull()) {
        const QString why = QStringLiteral("the page could not be rendered");
        WbLog::log(QStringLiteral("---f snapshot failed: ") + why);
        if (done) done(std::nullopt, why);
        return;
    }
    snapshotWriter.write(std::move(image), filePath, std::move(background),
                         [this, filePath, done = std::move(done)](const SnapshotWriter::Outcome& outcome) {
                             if (!outcome.written()) {
                                 WbLog::log(outcome.logLine);
                                 if (done) done(std::nullopt, outcome.why);
                                 return;
                             }
                             sendHostCallback(QStringLiteral("snapShotSaveSucCallback"), filePath);
                             if (done) done(filePath, QString());
                         });
}
