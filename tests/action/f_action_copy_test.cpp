/*
 * Checks that copying graphics makes clones with new ids, the current user as author and a shifted
 * position, and that undo and redo switch their visibility. copyOf plays the whole gesture: make
 * the clones, shift each one, store the shift as a ratio, then start and end. The last two tests
 * re-fit clones on an infinite board, where resetTransformState followed by
 * updateFrame4CanvasSizeChanged places a clone at the transform its source had when copied, plus
 * offsetRatio times the page width.
 */
#include "action/f_action_copy.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "action/editing_test_support.h"
#include "action/f_action_manager.h"
#include "message/kiv_copy_msg.h"
#include "message/kiv_drawer_message_type.h"

using namespace editingtest;
using T = KIVDrawerMessageType;

namespace {

class CopyTest : public EditingFixture {};

// What the selected-graphic controller does for a copy.
std::shared_ptr<FActionCopy> copyOf(EditingBoard& board, QList<FGraphicPtr> sources) {
    auto copy = board.make<FActionCopy>(9);
    copy->setCopyList(sources);
    // With no clone made, start and end never run, so an action that made nothing has to be out of
    // the history without their help.
    if (copy->copies.isEmpty()) return copy;
    for (const auto& c : copy->copies) {
        c->transform(WbMatrix::translation(50, 50));
        c->transformEnd();
    }
    // The 50 px shift applied above, as a fraction of the 1000 px page: 0.05 each way. A re-fit
    // works from this ratio, not from the pixels.
    copy->offsetRatio = QPointF(50.0 / 1000, 50.0 / 1000);
    copy->start();
    copy->end();
    return copy;
}

TEST_F(CopyTest, CopiesGetCloneIdsTheAuthorAndTheOffset) {
    auto a = board->box("g_1_ABC_5", {0, 0, 10, 10}, FUserInfo::create("you", FRoleType::participant, "You"));
    auto b = board->box("b", {100, 0, 10, 10});
    auto broken = board->box("x", {200, 0, 10, 10});
    broken->cloneable = false;
    // The graphic that cannot be cloned sits in the middle to show that it is skipped and the
    // order kept: copies[1] comes from b, so its left edge is 100 + 50 = 150.
    auto copy = copyOf(*board, {a, broken, b});
    ASSERT_EQ(copy->copies.size(), 2);
    // A clone id is the source id, then _c_, three two-digit groups and a tail of one or two
    // digits, such as g_1_ABC_5_c_657289_7.
    const QRegularExpression id("^g_1_ABC_5_c_(\\d\\d)(\\d\\d)(\\d\\d)_\\d{1,2}$");
    const auto match = id.match(copy->copies[0]->gid);
    ASSERT_TRUE(match.hasMatch()) << copy->copies[0]->gid.toStdString();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_GE(match.captured(i).toInt(), 65);
        EXPECT_LE(match.captured(i).toInt(), 89);
    }
    for (const auto& c : copy->copies) {
        EXPECT_EQ(c->userInfo, board->me);
        EXPECT_TRUE(board->page->graphicManager->gidSet.contains(c->gid));
    }
    EXPECT_EQ(std::static_pointer_cast<Box>(copy->copies[1])->pixelRect(), QRectF(150, 50, 10, 10));

    // One copy_end carrying the action, then undo hides and redo shows the copies.
    auto& queue = board->painter.messageQueue->queue;
    // The queue is read directly because takePosted gives only the message ids, and the action
    // inside the message is needed here.
    ASSERT_FALSE(queue.empty());
    auto first = std::dynamic_pointer_cast<KIVCopyMsg>(queue.front());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->actions, std::vector<FActionPtr>{copy});
    board->takePosted();
    ASSERT_TRUE(copy->updateEnd().has_value());
    ASSERT_TRUE(board->page->actionManager->undoAction().success);
    EXPECT_EQ(board->takePosted().front(), T::copy_undo);
    copy->updateUndo();
    EXPECT_FALSE(copy->copies[0]->visible);
    // No redo goes through the manager here: the drawer step alone makes the clones visible again.
    copy->updateRedo();
    EXPECT_TRUE(copy->copies[0]->visible);
}

TEST_F(CopyTest, ACopyThatMadeNothingLeavesTheHistory) {
    auto broken = board->box("x", {200, 0, 10, 10});
    broken->cloneable = false;
    auto copy = copyOf(*board, {broken});
    EXPECT_TRUE(copy->copies.isEmpty());
    EXPECT_FALSE(board->inHistory(copy));
    EXPECT_FALSE(board->page->actionManager->undoAction().success);
}

TEST_F(CopyTest, RefitOnAnInfiniteBoardFollowsTheSourceAndTheOffset) {
    auto& gdm = GlobalDataManager::instance();
    gdm.isInfinity = true;
    gdm.boardWidth = 1920;
    gdm.boardHeight = 1080;
    auto src = board->box("s", {0, 0, 10, 10});
    src->setCanvasSize(1920, 1080);
    src->transform(WbMatrix::translation(30, 0));
    src->transformEnd();
    auto copy = board->make<FActionCopy>(9);
    copy->setCopyList({src});
    copy->boardSize = QSizeF(3840, 2160);
    copy->offsetRatio = QPointF(0.05, 0);
    copy->resetTransformState();
    copy->updateFrame4CanvasSizeChanged();
    // W = 1000 x 3840 / 1920 = 2000: the offset is 100 px past the source's transform.
    auto c = std::static_pointer_cast<Box>(copy->copies[0]);
    // The source was moved by 30 before the copy, so the left edge is 0 + 30 + 0.05 x 2000 = 130.
    EXPECT_DOUBLE_EQ(c->pixelRect().left(), 130);

    // A copy whose source left the page keeps its geometry.
    board->page->graphicManager->removeGraphic(src);
    // Ending at 130 again also shows that re-fits do not add up: without the reset state as the
    // base, another 100 px could be added on each run.
    copy->resetTransformState();
    copy->updateFrame4CanvasSizeChanged();
    EXPECT_DOUBLE_EQ(c->pixelRect().left(), 130);
}

TEST_F(CopyTest, RefitKeepsTheTransformTheSourceHadWhenCopied) {
    // The source's matrix is reset by its own transform action before the copy re-fits, and a later
    // move of the source is not the copy's.
    auto& gdm = GlobalDataManager::instance();
    gdm.isInfinity = true;
    gdm.boardWidth = 1920;
    gdm.boardHeight = 1080;
    auto src = board->box("s", {0, 0, 10, 10});
    src->setCanvasSize(1920, 1080);
    src->transform(WbMatrix::translation(30, 0));  // moved by another author before the copy
    src->transformEnd();
    auto copy = board->make<FActionCopy>(9);
    copy->setCopyList({src});
    copy->boardSize = QSizeF(1920, 1080);
    copy->offsetRatio = QPointF(0.05, 0);
    auto c = std::static_pointer_cast<Box>(copy->copies[0]);

    struct Case {
        const char* name;
        glm::dmat4 sourceAtRefit;
    };
    const Case cases[] = {
        {"source reset first", glm::dmat4(1.0)},
        {"source moved after the copy", WbMatrix::translation(230, 0)},
    };
    for (const Case& k : cases) {
        // The matrix is written directly, so the source changes without a transform of its own.
        // Reading it at re-fit time would give 0 + 50 = 50 in the first case and 230 + 50 = 280 in
        // the second; both must give 80.
        src->transformMatrix = k.sourceAtRefit;
        copy->resetTransformState();
        copy->updateFrame4CanvasSizeChanged();
        EXPECT_DOUBLE_EQ(c->pixelRect().left(), 80) << k.name;  // 30 + 0.05 x 1000
    }
}

}  // namespace
