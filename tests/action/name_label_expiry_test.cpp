/*
 * Lets the page's name label checker run against a pinned clock and watches a label through its
 * end. Adding a label sets the checker going; once a painted label is too old, the checker hides
 * it and posts a delete action to the painter's queue. The tests take that action out and call its
 * updateEnd themselves, which removes the label from the page. When no label is left, the checker
 * stops.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "action/editing_test_support.h"
#include "action/f_action_manager.h"
#include "graphic/f_graphic_name_label.h"
#include "message/kiv_drawer_message_type.h"
#include "platform/wb_clock.h"
#include "support/test_support.h"

using namespace editingtest;
using T = KIVDrawerMessageType;

namespace {

class NameLabelExpiryTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        FActionAppGenerator::resetForTest();
        // Label age is measured on this clock, so real time spent waiting in a test makes no label
        // older.
        WbClock::setFixedForTest(10000);
        board = std::make_unique<EditingBoard>();
    }
    void TearDown() override {
        board.reset();
        WbClock::resetForTest();
        GlobalDataManager::resetForTest();
    }

    std::shared_ptr<FGraphicNameLabel> addLabel(const QString& gid, bool drawn, qint64 ts) {
        auto label = std::make_shared<FGraphicNameLabel>();
        label->gid = gid;
        label->kind = FGraphic::kindNameLabel;
        label->visible = true;
        label->isDrawn = drawn;
        label->ts = ts;
        board->page->graphicManager->addGraphic(label);
        return label;
    }

    // The delete actions the checker posted, taken out of the painter's queue.
    std::vector<FActionPtr> takeDeletes() {
        std::vector<FActionPtr> out;
        for (const auto& m : board->painter.messageQueue->queue) {
            if (m->messageType == T::delete_end) out.push_back(m->getAction());
        }
        // Clears messages of other types as well, so a later call reports only deletes posted
        // since this one.
        board->painter.messageQueue->queue.clear();
        return out;
    }

    std::unique_ptr<EditingBoard> board;
};

TEST_F(NameLabelExpiryTest, APaintedLabelExpiresOnceAndTheLocalRedoSurvives) {
    // The local user has something to redo.
    auto mine = board->fileAction(board->me, "a1");
    mine->start();
    mine->end();
    ASSERT_TRUE(board->page->actionManager->undoAction().success);
    board->takePosted();

    auto label = addLabel("L1", true, 7000);
    // By its time stamp this label is 10000 ms old, far past the limit; only isDrawn keeps it
    // alive.
    auto unpainted = addLabel("L2", false, 0);
    auto* checker = board->page->graphicManager->nameLabelChecker.get();
    ASSERT_TRUE(checker->isRunning);

    // Exactly 3000 ms old: not yet.
    EXPECT_FALSE(testsupport::waitUntil([&] { return !label->visible; }, 80));
    // 10001 - 7000 = 3001 ms, the first age over the limit.
    WbClock::setFixedForTest(10001);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !label->visible; }));
    // Later passes find it again before the painter removed it: still one delete.
    (void)testsupport::waitUntil([] { return false; }, 80);
    const auto deletes = takeDeletes();
    ASSERT_EQ(deletes.size(), 1u);
    // The delete stays local and out of the history. As a new entry there it could cost the user
    // the redo step checked below.
    EXPECT_FALSE(deletes[0]->sendToRemote);
    EXPECT_FALSE(board->inHistory(deletes[0]));
    EXPECT_TRUE(unpainted->visible);  // never painted: never expires

    // Redo is still there for the local user.
    const auto* queue = board->page->actionManager->findQueue("me");
    ASSERT_NE(queue, nullptr);
    ASSERT_EQ(queue->redoList.size(), 1u);
    EXPECT_TRUE(board->page->actionManager->redoAction().success);

    // The delete drawer's step takes the label off the page; the loop stops after the last one.
    deletes[0]->updateEnd();
    EXPECT_FALSE(board->page->graphicManager->nameLabels.contains(label));
    EXPECT_TRUE(checker->isRunning);
    // This label never expires, so it has to be removed by hand before the checker can run out of
    // work.
    board->page->graphicManager->removeGraphic(unpainted);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !checker->isRunning; }));
}

TEST_F(NameLabelExpiryTest, WithoutALocalUserTheLabelStillExpires) {
    // Without a current user the delete action carries a null author, and its updateEnd has to
    // cope with that.
    GlobalDataManager::instance().currentUserInfo.reset();
    auto label = addLabel("L1", true, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !label->visible; }));
    const auto deletes = takeDeletes();
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0]->userInfo, nullptr);
    deletes[0]->updateEnd();
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return !board->page->graphicManager->nameLabelChecker->isRunning; }));
}

}  // namespace
