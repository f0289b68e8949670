/*
 * Runs clear-all actions on a test board and checks which boxes and name labels lose their
 * visibility for each clear type, and what undo and redo bring back. On the action side start
 * picks the graphics and end posts the message; on the drawer side updateEnd, updateUndo and
 * updateRedo change what is shown, so the action step comes first each time. The later tests cover
 * an empty selection, a board without a current user, and codes outside the enumeration.
 */
#include "action/f_action_clear_all.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "action/clear_strategy_factory.h"
#include "action/editing_test_support.h"
#include "action/f_action_manager.h"
#include "message/kiv_drawer_message_type.h"

using namespace editingtest;
using T = KIVDrawerMessageType;

namespace {

class ClearAllTest : public EditingFixture {};

TEST_F(ClearAllTest, EachClearTypeWithUndoAndRedo) {
    struct Case {
        FClearAllEnum type;
        bool mineHidden;
        bool theirsHidden;
    };
    const Case cases[] = {
        {FClearAllEnum::allType, true, true},
        {FClearAllEnum::selfType, true, false},
        {FClearAllEnum::otherType, false, true},
    };
    for (const Case& c : cases) {
        // gtest runs SetUp once per test, not per loop pass, so it is called again here: each case
        // must start with its own boxes, none of them hidden by the case before.
        SetUp();
        auto you = FUserInfo::create("you", FRoleType::participant, "You");
        auto mine = board->box("m", {0, 0, 10, 10});
        auto theirs = board->box("t", {50, 0, 10, 10}, you);
        auto hidden = board->box("h", {90, 0, 10, 10});
        hidden->visible = false;
        auto myLabel = board->label("lm", "m");
        auto theirLabel = board->label("lt", "t", you);

        auto clear = board->make<FActionClearAll>(2);
        clear->clearType = c.type;
        clear->start();
        clear->doing();
        clear->end();
        EXPECT_EQ(board->takePosted().front(), T::clear_all) << c.type.toString().toStdString();
        ASSERT_TRUE(clear->updateEnd().has_value());
        // The drawer then drops the labels from the list.
        clear->graphics.removeIf([](const FGraphicPtr& g) { return g->kind == FGraphic::kindNameLabel; });
        EXPECT_EQ(!mine->visible, c.mineHidden);
        EXPECT_EQ(!myLabel->visible, c.mineHidden);
        EXPECT_EQ(!theirs->visible, c.theirsHidden);
        EXPECT_EQ(!theirLabel->visible, c.theirsHidden);

        ASSERT_TRUE(board->page->actionManager->undoAction().success);
        EXPECT_EQ(board->takePosted().front(), T::clear_undo);
        clear->updateUndo();
        EXPECT_TRUE(mine->visible && theirs->visible);
        EXPECT_FALSE(hidden->visible);               // it was not visible before: not shown
        // Undo reaches only what is still in graphics. For selfType my label was hidden and then
        // dropped from the list, so it stays hidden; for otherType it was never hidden and is
        // visible.
        EXPECT_EQ(myLabel->visible, !c.mineHidden);  // labels stay hidden
        ASSERT_TRUE(board->page->actionManager->redoAction().success);
        EXPECT_EQ(board->takePosted().front(), T::clear_redo);
        clear->updateRedo();
        EXPECT_EQ(!mine->visible, c.mineHidden);
        EXPECT_EQ(!theirs->visible, c.theirsHidden);
    }
}

TEST_F(ClearAllTest, NothingSelectedLeavesTheHistoryAndNoUserMeansNoAuthor) {
    // The one box belongs to another user and the clear type keeps its default, so start finds
    // nothing to clear.
    board->box("t", {50, 0, 10, 10}, FUserInfo::create("you", FRoleType::participant, "You"));
    auto clear = board->make<FActionClearAll>(2);
    clear->start();
    clear->end();
    EXPECT_FALSE(board->inHistory(clear));
    const auto posted = board->takePosted();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), T::clear_all), 0);

    GlobalDataManager::instance().currentUserInfo.reset();
    // Built by hand instead of through board->box, so no author is given to it. Without a current
    // user, start picks this box and leaves out the one that has an author.
    auto anonymous = std::make_shared<Box>(QRectF(0, 0, 0.01, 0.01));
    anonymous->gid = "anon";
    board->page->graphicManager->addGraphic(anonymous);
    auto noUser = std::make_shared<FActionClearAll>(board->page);
    noUser->start();
    EXPECT_EQ(noUser->graphics, QList<FGraphicPtr>{anonymous});
}

TEST_F(ClearAllTest, ClearTypeCodes) {
    EXPECT_EQ(FClearAllEnum::fromCode(0), FClearAllEnum::allType);
    EXPECT_EQ(FClearAllEnum::fromCode(2), FClearAllEnum::otherType);
    EXPECT_FALSE(FClearAllEnum::tryFromCode(3).has_value());
    // Caught by hand because the text of the exception is checked too, not just its type.
    try {
        (void)FClearAllEnum::fromCode(3);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid Status code: 3");
    }
    EXPECT_EQ(FClearAllEnum(FClearAllEnum::selfType).toString(), "FClearAllEnum.selfType");
}

}  // namespace

namespace {

TEST_F(ClearAllTest, AClearTypeOutsideTheEnumerationHidesNothing) {
    auto theirs = board->box("t", {50, 0, 10, 10}, FUserInfo::create("you", FRoleType::participant, "You"));
    auto mine = board->box("m", {0, 0, 10, 10});
    // The cast skips the check that fromCode makes. The factory throws for 7, but the action below
    // must let no exception out and end with an empty list.
    EXPECT_THROW((void)ClearStrategyFactory::getStrategy(static_cast<FClearAllEnum::Value>(7)),
                 std::invalid_argument);

    auto clear = board->make<FActionClearAll>(2);
    clear->clearType = static_cast<FClearAllEnum::Value>(7);
    clear->start();
    clear->end();
    EXPECT_TRUE(clear->graphics.isEmpty());
    EXPECT_FALSE(board->inHistory(clear));
    EXPECT_FALSE(clear->updateEnd().has_value());
    EXPECT_TRUE(theirs->visible && mine->visible);
}

}  // namespace
