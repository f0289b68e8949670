/*
 * Checks how FActionModifyGraphic recolours and restacks graphics and takes both back. An apply
 * call builds a map from gid to properties, doing() takes that map in, and the tests then play the
 * drawer's part by calling updateDoing(), updateUndo() and updateRedo() by hand. takePosted()
 * hands over the message ids posted so far and empties the queue, so the place of each call
 * decides which ids a later check can see.
 */
#include "action/f_action_modify_graphic.h"

#include <gtest/gtest.h>

#include "action/editing_test_support.h"
#include "action/f_action_manager.h"
#include "message/kiv_drawer_message_type.h"

using namespace editingtest;
using T = KIVDrawerMessageType;

namespace {

class ModifyTest : public EditingFixture {};

bool contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST_F(ModifyTest, RecolourWithUndoRedoAndABadMapLeavesTheGraphicAlone) {
    auto a = board->box("a", {0, 0, 10, 10});
    auto b = board->box("b", {20, 0, 10, 10});
    auto m = board->make<FActionModifyGraphic>(26);
    m->graphics = {a, b};
    m->start();
    const ordered_json colour = m->applyColorToGraphics(QColor::fromRgba(0x80FF8000));
    EXPECT_EQ(colour["a"]["color"], "#FF8000");  // alpha dropped
    m->doing(colour);
    m->end();
    EXPECT_TRUE(contains(board->takePosted(), T::modifygraphic_end));
    ASSERT_TRUE(m->updateDoing().has_value());
    EXPECT_EQ(a->color, "#FF8000");
    EXPECT_EQ(b->color, "#FF8000");

    // undoAction() moves the history, while updateUndo() puts the earlier colour back on the
    // graphics; the redo below runs the drawer half alone.
    ASSERT_TRUE(board->page->actionManager->undoAction().success);
    m->updateUndo();
    EXPECT_EQ(a->color, "#000000");
    m->updateRedo();
    EXPECT_EQ(b->color, "#FF8000");

    // One graphic refuses its map (a colour that is no colour, an index that is no integer): it
    // keeps everything, the other one still changes.
    auto bad = board->make<FActionModifyGraphic>(26);
    bad->graphics = {a, b};
    bad->start();
    // Entry a pairs a usable index 7 with a colour that cannot be read. Its index is still 0
    // afterwards, so a refused map is dropped whole and not key by key.
    bad->doing(ordered_json{{"a", {{"index", 7}, {"color", "not a colour"}}}, {"b", {{"color", "#00FF00"}}}});
    bad->updateDoing();
    EXPECT_EQ(a->color, "#FF8000");
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(b->color, "#00FF00");

    // Anything but a map of property maps is ignored.
    auto ignored = board->make<FActionModifyGraphic>(26);
    ignored->graphics = {a};
    // Empties the queue so that the last check sees only what the two ignored doing() calls post.
    board->takePosted();
    ignored->doing(ordered_json{{"a", "#123456"}});
    ignored->doing(QString("x"));
    EXPECT_TRUE(ignored->modifiedProps.empty());
    EXPECT_TRUE(board->takePosted().empty());
}

TEST_F(ModifyTest, BringToFrontThenUndoThenRedo) {
    auto a = board->box("a", {0, 0, 10, 10});
    auto b = board->box("b", {0, 0, 10, 10});
    auto c = board->box("c", {0, 0, 10, 10});
    auto& list = board->page->graphicManager->drawingList;
    auto m = board->make<FActionModifyGraphic>(26);
    m->graphics = {a};
    m->start();
    const ordered_json top = m->applyTopToStack();
    // Three graphics fill places 0 to 2, so bringing a from 0 to the front gives index 2. The list
    // is already reordered here, before doing() gets the map.
    EXPECT_EQ(top, (ordered_json{{"a", {{"index", 2}}}}));
    EXPECT_EQ(list, (QList<FGraphicPtr>{b, c, a}));
    m->doing(top);
    m->end();
    m->updateDoing();
    EXPECT_EQ(a->index, 2);

    m->updateUndo();
    EXPECT_EQ(list, (QList<FGraphicPtr>{a, b, c}));
    m->updateRedo();
    EXPECT_EQ(list, (QList<FGraphicPtr>{b, c, a}));

    auto back = board->make<FActionModifyGraphic>(26);
    back->graphics = {c};
    // The redo left {b, c, a}, so c goes from place 1 to 0 and b moves up behind it.
    EXPECT_EQ(back->applyBackToStack(), (ordered_json{{"c", {{"index", 0}}}}));
    EXPECT_EQ(list, (QList<FGraphicPtr>{c, b, a}));
}

TEST_F(ModifyTest, NothingToApplyLeavesTheHistoryAndAPeersChangeIsADoingStep) {
    auto m = board->make<FActionModifyGraphic>(26);
    m->start();
    m->doing(m->applyTopToStack());  // empty selection: empty map
    // The action is in the history while it runs. end() takes it out again because its map changes
    // nothing, and posts an undo/redo status update in place of the end id.
    ASSERT_TRUE(board->inHistory(m));
    board->takePosted();
    m->end();
    EXPECT_FALSE(board->inHistory(m));
    const auto posted = board->takePosted();
    EXPECT_FALSE(contains(posted, T::modifygraphic_end));
    EXPECT_TRUE(contains(posted, T::update_undo_redo_item_status));

    auto a = board->box("a", {0, 0, 10, 10});
    auto peer = std::make_shared<FActionModifyGraphic>(board->page);
    peer->graphics = {a};
    peer->setToModifiedMap(ordered_json{{"a", {{"color", "#112233"}}}});
    peer->async();
    const auto live = board->takePosted();
    EXPECT_TRUE(contains(live, T::modifygraphic_doing));
    EXPECT_FALSE(contains(live, T::modifygraphic_end));

    // Undo of a modify that kept no original entry has nothing to repaint.
    EXPECT_FALSE(peer->updateUndo().has_value());
}

}  // namespace
