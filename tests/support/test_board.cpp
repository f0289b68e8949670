/*
 * Assembles a small whiteboard around a fake screen from the builder's choices, and turns what the
 * page manager reports into strings that tests compare. The constructor works in a fixed order:
 * model sizes and user, listener, first page and its selection, painter, and last the first frame,
 * which thus runs on a complete board. Later pages, draining and taking messages all work on that
 * same manager and painter.
 */
#include "support/test_board.h"

#include "action/f_action_app_generator.h"
#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "message/kiv_drawer_message_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "ui/f_simple_draw_layer.h"

namespace testsupport {

void RecordingPageListener::onPageSelected(const FPagePtr&, const FPagePtr&) { events << "selected"; }
void RecordingPageListener::onPageUndoEnable(const FPagePtr&, bool enabled) {
    // The bool is formatted as a number, so enabling gives "undo:1" and disabling "undo:0".
    events << QString("undo:%1").arg(enabled);
}
void RecordingPageListener::onPageRedoEnable(const FPagePtr&, bool enabled) {
    events << QString("redo:%1").arg(enabled);
}
void RecordingPageListener::onPageClearEnable(const FPagePtr&, bool enabled) {
    events << QString("clear:%1").arg(enabled);
}
void RecordingPageListener::sendActionDataAsync(const FPagePtr& page, const FActionPtr& action,
                                                qint64 timestampMs) {
    sent.push_back({page, action, timestampMs});
}

void SelectionListener::onPageSelected(const FPagePtr& oldPage, const FPagePtr& newPage) {
    // A first selection of P0 with no page before it reads "->P0"; going on to P1 reads "P0>P1".
    events << (oldPage ? oldPage->id : QStringLiteral("-")) + ">" +
                  (newPage ? newPage->id : QStringLiteral("-"));
    if (onSelected) onSelected();
}
void SelectionListener::onPageClearEnable(const FPagePtr& page, bool enabled) {
    if (clears) events << QStringLiteral("clear:%1:%2").arg(page->id).arg(enabled);
}

void resetBoardModel() {
    GlobalDataManager::resetForTest();
    FActionAppGenerator::resetForTest();
    FGraphicManager::resetColorIndexForTest();
    KIVDrawerMessageType::initialize();
}

FUserInfoPtr author(const QString& number, FRoleType role) {
    return FUserInfo::create(number, role, QStringLiteral("n") + number);
}

TestBoard::TestBoard(const BoardBuilder& b) : me(b.localUser), delegating(b.pageDelegate) {
    auto& gdm = GlobalDataManager::instance();
    // The model is one instance for the whole process, so sizes and user set here outlast this
    // board.
    if (b.drawer) {
        gdm.drawerWidth = b.drawer->width();
        gdm.drawerHeight = b.drawer->height();
    }
    if (b.board) {
        gdm.boardWidth = b.board->width();
        gdm.boardHeight = b.board->height();
    }
    if (me) gdm.currentUserInfo = me;
    screen.pageManager = pageManager;
    if (b.canvas) screen.canvasSize = *b.canvas;
    if (b.recordListener) {
        listener = std::make_shared<RecordingPageListener>();
        // The manager gets a bare pointer; the `listener` member is what keeps the object alive.
        pageManager->pageListeners.push_back(listener.get());
    }
    page = FPage::create();
    page->id = b.firstPageId;
    pageManager->addPage(page);
    if (delegating) page->actionManager->delegate = pageManager;
    pageManager->selectPage(0);
    if (b.painterOnPage) page->setPainter(&painter);
    if (b.canvas) {
        painter.setWhiteboardStatus(&screen);
    } else {
        // Without a canvas the screen is assigned directly, and a queue is made only on request.
        // `b.queue` is read in this branch alone, so it changes nothing for a board with a canvas.
        painter.whiteboardStatus = &screen;
        if (b.queue) painter.messageQueue = painter.makeMessageQueue();
    }
    if (b.content) {
        painter.contentLayer = std::make_shared<FSimpleDrawLayer>(b.content->width(), b.content->height());
    }
    if (b.canvas) {
        screen.redraws.requestResize();
        screen.frame(painter);
    }
    // Drops the events caused by the set-up itself, so a test sees its own from the start. `sent`
    // is not emptied.
    if (listener) listener->events.clear();
}

TestBoard::~TestBoard() {
    // A test may hold the page longer than the board, whose painter dies with it, so the page must
    // let go of the painter first.
    if (page) page->setPainter(nullptr);
}

FPagePtr TestBoard::addPage() {
    auto p = FPage::create();
    // Numbered by the pages already there: with only the first page present the new one is "P1".
    // It is neither selected nor given the painter here.
    p->id = QStringLiteral("P%1").arg(pageManager->pages.size());
    pageManager->addPage(p);
    if (delegating) p->actionManager->delegate = pageManager;
    return p;
}

void TestBoard::drain() {
    if (painter.messageQueue) painter.messageQueue->drain();
}

std::vector<int> TestBoard::takePosted() {
    std::vector<int> ids;
    if (!painter.messageQueue) return ids;
    for (const auto& m : painter.messageQueue->queue) ids.push_back(m->messageType);
    painter.messageQueue->queue.clear();
    return ids;
}

}  // namespace testsupport
