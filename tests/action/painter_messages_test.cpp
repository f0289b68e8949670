#include <gtest/gtest.h>

#include "action/action_test_support.h"
#include "message/kiv_drawer_message_type.h"
#include "message/kiv_drawer_send_action_msg.h"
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
    board.painter.updateUndoRedoItemStatusByForce();
    board.painter.updateUndoRedoItemStatus();
    board.drain();
    EXPECT_TRUE(board.listener->events.isEmpty());

    GlobalDataManager::instance().currentUserInfo = user("A");
    board.painter.updateUndoRedoItemStatusByForce();
    board.painter.updateClearItemStatus();
    board.drain();
    EXPECT_EQ(board.listener->events, (QStringList{"undo:0", "redo:0", "clear:0"}));
}

TEST_F(PainterFixture, AvailabilityWithoutASelectedPageDoesNothing) {
    GlobalDataManager::instance().currentUserInfo = user("A");
    board.pageManager->currentPageIndex = 5;
    board.painter.updateUndoRedoItemStatusByForce();
    board.painter.updateClearItemStatus();
    board.drain();
    EXPECT_TRUE(board.listener->events.isEmpty());
}

TEST_F(PainterFixture, SendMessageForAGonePageIsDroppedWithALogLine) {
    testsupport::LogCapture logs;
    GlobalDataManager::instance().currentUserInfo = user("A");
    auto action = std::make_shared<TestAction>(FPage::create());
    action->page.reset();
    board.painter.onDoingMessage(
        std::make_shared<KIVDrawerSendActionMsg>(T::send_remote_action, KIVDrawerSendActionData{action}));
    // A 306 with the wrong payload kind is dropped too.
    board.painter.onDoingMessage(
        std::make_shared<FSimpleDrawerMsg>(T::send_remote_action, FActionPtr(action)));
    EXPECT_TRUE(board.listener->sent.empty());
    EXPECT_TRUE(logs.contains("not sent"));
}
