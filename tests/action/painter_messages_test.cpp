/*
 * Checks when the painter stays silent and where it sends a message. Availability requests are
 * queued and reach the listener as text events once the board is drained, provided there is a
 * current user and a current page. Other tests hand messages straight to onDoingMessage, which
 * passes them to a drawer or sends the action to the peers, depending on type, payload and page.
 */
#include <gtest/gtest.h>

#include "action/action_test_support.h"
#include "message/kiv_drawer_message_type.h"
#include "message/kiv_drawer_send_action_msg.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"
#include "support/test_support.h"

using namespace actiontest;
using T = KIVDrawerMessageType;

namespace {

struct PainterFixture : ::testing::Test {
    Board board;
    void TearDown() override { GlobalDataManager::resetForTest(); }
};

}  // namespace

TEST_F(PainterFixture, ForcedAvailabilityNeedsACurrentUser) {
    // Neither the forced nor the plain request may report anything while no user is set.
    board.painter.updateUndoRedoItemStatusByForce();
    board.painter.updateUndoRedoItemStatus();
    board.drain();
    EXPECT_TRUE(board.listener->events.isEmpty());

    GlobalDataManager::instance().currentUserInfo = testsupport::author("A");
    board.painter.updateUndoRedoItemStatusByForce();
    board.painter.updateClearItemStatus();
    board.drain();
    // Events arrive in the order of the calls, undo and redo from the first and clear from the
    // second.
    EXPECT_EQ(board.listener->events, (QStringList{"undo:0", "redo:0", "clear:0"}));
}

TEST_F(PainterFixture, AvailabilityWithoutASelectedPageDoesNothing) {
    GlobalDataManager::instance().currentUserInfo = testsupport::author("A");
    // The user is set here, so the index without a page is the only thing that can hold the events
    // back.
    board.pageManager->currentPageIndex = 5;
    board.painter.updateUndoRedoItemStatusByForce();
    board.painter.updateClearItemStatus();
    board.drain();
    EXPECT_TRUE(board.listener->events.isEmpty());
}

TEST_F(PainterFixture, SendMessageForAGonePageIsDroppedWithALogLine) {
    testsupport::LogCapture logs;
    GlobalDataManager::instance().currentUserInfo = testsupport::author("A");
    auto action = std::make_shared<TestAction>(FPage::create());
    // The action outlives its page, as when a page is closed while a send message still waits.
    action->page.reset();
    board.painter.onDoingMessage(
        std::make_shared<KIVDrawerSendActionMsg>(T::send_remote_action, KIVDrawerSendActionData{action}));
    // A 306 with the wrong payload kind is dropped too.
    board.painter.onDoingMessage(
        std::make_shared<FSimpleDrawerMsg>(T::send_remote_action, FActionPtr(action)));
    EXPECT_TRUE(board.listener->sent.empty());
    EXPECT_TRUE(logs.contains("not sent"));
}

namespace {

class CountingDrawer : public FActionNormalDrawer {
public:
    // The painter picks drawers by handledTypes, so adding the id is enough to receive that
    // message.
    CountingDrawer(DrawerContext* p, int id) : FActionNormalDrawer(p) { handledTypes.push_back(id); }
    int handled = 0;
    void doingWithMessage(const KIVDrawerMessagePtr&) override { ++handled; }
};

}  // namespace

// A drawer must never paint the graphics of a page that is not on screen into the layers of the
// page that is; sending such an action to the peers still happens.
TEST_F(PainterFixture, MessagesOfAnActionOfAPageOffScreenReachNoDrawer) {
    auto drawer = std::make_unique<CountingDrawer>(&board.painter, kHookMessage);
    // Kept because ownership moves to the painter on the next line; the pointer is good only as
    // long as the painter keeps the drawer.
    auto* counting = drawer.get();
    board.painter.addDrawer(std::move(drawer));
    auto onScreen = std::make_shared<TestAction>(board.page);
    auto offScreen = std::make_shared<TestAction>(board.addPage());
    board.painter.onDoingMessage(std::make_shared<FSimpleDrawerMsg>(kHookMessage, FActionPtr(offScreen)));
    EXPECT_EQ(counting->handled, 0);
    // Same message type, page on screen: the count of 1 proves that the drawer is reachable, so
    // the 0 before was due to the page.
    board.painter.onDoingMessage(std::make_shared<FSimpleDrawerMsg>(kHookMessage, FActionPtr(onScreen)));
    EXPECT_EQ(counting->handled, 1);
    board.painter.onDoingMessage(std::make_shared<KIVDrawerSendActionMsg>(
        T::send_remote_action, KIVDrawerSendActionData{FActionPtr(offScreen)}));
    EXPECT_EQ(board.listener->sent.size(), 1u);
}
