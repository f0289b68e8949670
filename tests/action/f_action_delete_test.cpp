/*
 * Checks that a delete hides its graphics, that undo shows them and redo hides them again, and
 * that a flag passed to end makes the delete remove them from the page instead. end reads the flag
 * and posts the message, while updateEnd, updateUndo and updateRedo do the visible work, so
 * visibility is checked after those calls.
 */
#include "action/f_action_delete.h"

#include <gtest/gtest.h>

#include "action/editing_test_support.h"
#include "action/f_action_manager.h"
#include "message/kiv_drawer_message_type.h"

using namespace editingtest;
using T = KIVDrawerMessageType;

namespace {

class DeleteTest : public EditingFixture {};

TEST_F(DeleteTest, DeleteOfTwoGraphicsHidesBothAndUndoShowsThem) {
    auto a = board->box("a", {0, 0, 10, 10});
    auto b = board->box("b", {500, 500, 10, 10});
    auto d = board->make<FActionDelete>(8);
    d->graphics = {a, b};
    d->start();
    d->doing();
    d->end();
    EXPECT_EQ(board->takePosted().front(), T::delete_end);
    const auto area = d->updateEnd();
    ASSERT_TRUE(area);
    // The boxes together span 0 to 510 on both axes, and 5 px more on each side gives -5 to 515.
    EXPECT_EQ(*area, DirtyRect(-5, -5, 515, 515));
    EXPECT_FALSE(a->visible);
    EXPECT_FALSE(b->visible);
    EXPECT_TRUE(board->inHistory(d));
    // Hidden graphics stay in the list, which is what lets undo show them again.
    EXPECT_EQ(board->page->graphicManager->drawingList.size(), 2);

    ASSERT_TRUE(board->page->actionManager->undoAction().success);
    EXPECT_EQ(board->takePosted().front(), T::delete_undo);
    d->updateUndo();
    EXPECT_TRUE(a->visible && b->visible);
    ASSERT_TRUE(board->page->actionManager->redoAction().success);
    d->updateRedo();
    EXPECT_FALSE(a->visible || b->visible);
}

TEST_F(DeleteTest, TheFlagDecidesRemoval) {
    struct Case {
        const char* name;
        FActionArg arg;
        bool removes;
    };
    // Only a real bool true removes; the number 1 counts as no flag. A delete that removes also
    // leaves the history, while one that hides stays there for undo.
    const Case cases[] = {
        {"flag true", ordered_json{{"isDeleteGraphic", true}}, true},
        {"map without the key", ordered_json::object(), false},
        {"flag not a bool", ordered_json{{"isDeleteGraphic", 1}}, false},
        {"none", FActionArg{}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        auto a = board->box("a", {0, 0, 10, 10});
        auto d = board->make<FActionDelete>(8);
        d->graphics = {a};
        d->end(c.arg);
        EXPECT_EQ(d->isDeleteGraphic, c.removes) << c.name;
        EXPECT_EQ(board->inHistory(d), !c.removes) << c.name;
        d->updateEnd();
        EXPECT_EQ(board->page->graphicManager->drawingList.contains(a), !c.removes) << c.name;
        EXPECT_FALSE(a->visible) << c.name;
    }
}

TEST_F(DeleteTest, AnEmptyDeletePostsNothingAndLeavesOnUndo) {
    auto d = board->make<FActionDelete>(8);
    d->end();
    const auto posted = board->takePosted();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), T::delete_end), 0);
    // An empty delete is still in the history after end; its own undo takes it out, without a
    // message.
    ASSERT_TRUE(board->inHistory(d));
    d->undo();
    EXPECT_FALSE(board->inHistory(d));
    const auto undone = board->takePosted();
    EXPECT_EQ(std::count(undone.begin(), undone.end(), T::delete_undo), 0);
}

}  // namespace
