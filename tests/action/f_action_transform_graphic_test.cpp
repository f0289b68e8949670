/*
 * Drives the transform action through both of its halves: start, doing and end take in the
 * matrices, while updateStart, updateDoing and updateEnd do the drawer's share and bring the
 * graphics to their new place. Undo and redo go the same way, first through the page's action
 * manager and then through updateUndo or updateRedo on the action. The tests stand in for the
 * drawer, so the order of these calls is part of what they check. Besides the pixel rectangles
 * they look at the repaint areas, the history, the selection frame and the matrix kept relative to
 * the canvas size.
 */
#include "action/f_action_transform_graphic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "action/editing_test_support.h"
#include "action/f_action_manager.h"
#include "graphic/f_graphic_selected.h"
#include "message/kiv_drawer_message_type.h"

using namespace editingtest;
using T = KIVDrawerMessageType;

namespace {

class TransformTest : public EditingFixture {
protected:
    // Starts a transform of `graphics` and feeds it the steps, running the drawer side after each
    // as the drawer would, then ends it.
    std::shared_ptr<FActionTransformGraphic> drag(QList<FGraphicPtr> graphics, TransformType type,
                                                  std::initializer_list<glm::dmat4> steps) {
        auto t = board->make<FActionTransformGraphic>(7);
        t->graphics = graphics;
        t->transType = type;
        t->start();
        t->updateStart();
        for (const auto& m : steps) {
            t->doing(m);
            t->updateDoing();
        }
        t->end();
        t->updateEnd();
        // Empties the queue of the drag's own messages, so that the first message a test reads
        // after undoAction is the one undo posted.
        board->takePosted();
        return t;
    }
};

QRectF px(const std::shared_ptr<Box>& b) { return b->pixelRect(); }

// Compares with a tolerance because a turn by M_PI / 2 leaves tiny residues from the cosine, so
// exact equality would fail on a correct result.
void expectRect(const QRectF& r, double l, double t, double w, double h) {
    EXPECT_NEAR(r.left(), l, 1e-9);
    EXPECT_NEAR(r.top(), t, 1e-9);
    EXPECT_NEAR(r.width(), w, 1e-9);
    EXPECT_NEAR(r.height(), h, 1e-9);
}

TEST_F(TransformTest, TranslateScaleRotateWithUndoAndRedo) {
    struct Case {
        const char* name;
        TransformType type;
        glm::dmat4 m;
        QRectF expected;
    };
    // The factors act from right to left: the point (100, 100) goes to the origin, everything
    // doubles, then it goes back. The box's top-left corner is that point, so it stays put while
    // 100 x 50 becomes 200 x 100.
    const glm::dmat4 scale2 =
        WbMatrix::translation(100, 100) * WbMatrix::scaling(2, 2) * WbMatrix::translation(-100, -100);
    // Turns about the box's own centre, (150, 125). Width and height swap to 50 x 100, so the left
    // edge lands at 150 - 25 = 125 and the top at 125 - 50 = 75.
    const glm::dmat4 quarter =
        WbMatrix::translation(150, 125) * WbMatrix::rotation(M_PI / 2) * WbMatrix::translation(-150, -125);
    const Case cases[] = {
        {"translate", TransformType::translate, WbMatrix::translation(30, -20), {130, 80, 100, 50}},
        {"scale", TransformType::scale, scale2, {100, 100, 200, 100}},
        {"rotate", TransformType::rotate, quarter, {125, 75, 50, 100}},
    };
    for (const Case& c : cases) {
        // Each round creates a box with the id "b" and expects its own action to be the one
        // undone, so the fixture is set up again per case.
        SetUp();
        auto b = board->box("b", {100, 100, 100, 50});
        auto t = drag({b}, c.type, {c.m});
        const QRectF r = px(b);
        expectRect(r, c.expected.left(), c.expected.top(), c.expected.width(), c.expected.height());
        ASSERT_TRUE(board->inHistory(t)) << c.name;

        // undoAction picks the action and posts the message; updateUndo, called here in the
        // drawer's place, is what has to bring the box back.
        ASSERT_TRUE(board->page->actionManager->undoAction().success) << c.name;
        EXPECT_EQ(board->takePosted().front(), T::transformgraphic_undo) << c.name;
        ASSERT_TRUE(t->updateUndo().has_value()) << c.name;
        expectRect(px(b), 100, 100, 100, 50);
        // A second undo step (a replay that also ran the drawer's) must not apply the inverse again.
        EXPECT_FALSE(t->updateUndo().has_value()) << c.name;
        expectRect(px(b), 100, 100, 100, 50);

        ASSERT_TRUE(board->page->actionManager->redoAction().success) << c.name;
        ASSERT_TRUE(t->updateRedo().has_value()) << c.name;
        // The same guard as for undo. Applied twice, the translate case would end at (160, 60)
        // instead of (130, 80).
        EXPECT_FALSE(t->updateRedo().has_value()) << c.name;
        expectRect(px(b), c.expected.left(), c.expected.top(), c.expected.width(), c.expected.height());
    }
}

TEST_F(TransformTest, TextsAreOnlyMovedAndMarginsFollowTheStep) {
    auto shape = board->box("s", {100, 100, 100, 100});
    auto text = board->box("t", {300, 100, 100, 50}, nullptr, 30);
    const glm::dmat4 scale2 =
        WbMatrix::translation(100, 100) * WbMatrix::scaling(2, 2) * WbMatrix::translation(-100, -100);

    auto t = board->make<FActionTransformGraphic>(7);
    t->graphics = {shape, text};
    t->transType = TransformType::scale;
    t->start();
    t->updateStart();
    t->doing(scale2);
    const auto doingArea = t->updateDoing();
    t->end();
    const auto endArea = t->updateEnd();
    expectRect(px(shape), 100, 100, 200, 200);
    expectRect(px(text), 300, 100, 100, 50);  // untouched by the scale
    // Both areas are optional, so they are checked before the lines below dereference them.
    ASSERT_TRUE(doingArea && endArea);
    // Doing grows by 25 (35 on top) around the not yet baked bounds; end by 15 (35 on top).
    EXPECT_EQ(*endArea, DirtyRect(100, 100, 400, 300).grown(15, 35, 15, 15));
    // Scaling about (100, 100) leaves the left and top edges at 100, so these two values hold for
    // the bounds before the scale as well as after it.
    EXPECT_DOUBLE_EQ(doingArea->left, 100 - 25);
    EXPECT_DOUBLE_EQ(doingArea->top, 100 - 35);

    // A new action on the same two graphics, starting from the scaled shape. Unlike the scale, a
    // translate does carry the text along, from 300 to 310.
    auto moved = drag({shape, text}, TransformType::translate, {WbMatrix::translation(10, 0)});
    expectRect(px(text), 310, 100, 100, 50);
    ASSERT_TRUE(board->page->actionManager->undoAction().success);
    const auto undoArea = moved->updateUndo();
    ASSERT_TRUE(undoArea);
    // DirtyRect takes edges, not a size. The expected bounds are those from before the move: the
    // text ends at 400, not 410, and the shape reaches down to 300. The margin of 10 then takes
    // the right edge to 410, where the moved text ended.
    EXPECT_EQ(*undoArea, DirtyRect(100, 100, 400, 300).grown(10, 35, 10, 10));
}

TEST_F(TransformTest, UndoAndRedoMoveTheGraphicsNotTheFrame) {
    auto b = board->box("b", {100, 100, 100, 50});
    auto frame = std::make_shared<FGraphicSelected>();
    frame->setCircleRadius();
    frame->setSelectedRect(b->getBound());
    auto t = board->make<FActionTransformGraphic>(7);
    t->graphics = {b};
    t->setSelectedUI(frame);
    t->transType = TransformType::translate;
    t->start();
    t->updateStart();
    // Until updateDoing runs only the frame is expected to have moved: its first value goes from
    // the bound's left edge, 100, to 150.
    t->doing(WbMatrix::translation(50, 0));
    EXPECT_DOUBLE_EQ(frame->framePoints[0], 150);  // the hit area follows at once
    t->updateDoing();
    t->end();
    t->updateEnd();
    EXPECT_DOUBLE_EQ(frame->transformedFramePoints[0], 150);
    // The box's centre was (150, 125) and has moved along by 50.
    EXPECT_EQ(t->getCenter(), QPointF(200, 125));
    ASSERT_TRUE(board->page->actionManager->undoAction().success);
    t->updateUndo();
    expectRect(px(b), 100, 100, 100, 50);
    // The box is back at 100 while the frame still stands at 150. Code that undoes a transform
    // can't count on the action to take the frame back with it.
    EXPECT_DOUBLE_EQ(frame->transformedFramePoints[0], 150);
}

TEST_F(TransformTest, ADragThatNeverMovesLeavesTheHistoryButIsStillSent) {
    auto b = board->box("b", {100, 100, 100, 50});
    auto t = board->make<FActionTransformGraphic>(7);
    t->graphics = {b};
    t->start();
    // The action enters the history at start, before any matrix has arrived, so end has to take it
    // out again when none came.
    ASSERT_TRUE(board->inHistory(t));
    t->end();
    EXPECT_FALSE(board->inHistory(t));
    const auto posted = board->takePosted();
    // Counts one type instead of comparing the whole list, so other messages around it don't
    // matter, but sending twice would fail.
    EXPECT_EQ(std::count(posted.begin(), posted.end(), T::send_remote_action), 1);
    EXPECT_FALSE(t->totalMatrix.has_value());
    // With the empty drag gone, there is nothing left to undo.
    EXPECT_FALSE(board->page->actionManager->undoAction().success);
}

TEST_F(TransformTest, UnusableStepsNeverReachTheGraphics) {
    auto b = board->box("b", {100, 100, 100, 50});
    const double inf = std::numeric_limits<double>::infinity();
    const glm::dmat4 steps[] = {
        WbMatrix::scaling(inf, 1),           // a factor divided by a zero edge
        WbMatrix::scaling(std::nan(""), 1),  //
        WbMatrix::scaling(0, 1),             // an edge collapsed: could never be undone
    };
    auto t = board->make<FActionTransformGraphic>(7);
    t->graphics = {b};
    t->transType = TransformType::scale;
    t->start();
    // No updateDoing runs in between: the steps have to be refused on arrival, which shows in
    // totalMatrix staying unset.
    for (const auto& m : steps) t->doing(m);
    EXPECT_FALSE(t->totalMatrix.has_value());
    // A good step followed by a bad one: the bad one must neither replace nor spoil what was
    // already taken. Scaling x by 2 about the origin moves the left edge from 100 to 200 and
    // widens the box to 200, and that result has to survive.
    t->doing(WbMatrix::scaling(2, 1));
    t->doing(WbMatrix::scaling(inf, 1));
    t->updateDoing();
    t->end();
    t->updateEnd();
    ASSERT_TRUE(t->totalMatrix.has_value());
    EXPECT_TRUE(WbMatrix::isFinite(*t->totalMatrix));
    EXPECT_TRUE(WbMatrix::isFinite(t->relativeMatrix));
    expectRect(px(b), 200, 100, 200, 50);
}

TEST_F(TransformTest, CanvasRefitRebuildsAppliedTransformsOnly) {
    auto& gdm = GlobalDataManager::instance();
    auto a = board->box("a", {100, 100, 100, 50});
    auto text = board->box("t", {400, 100, 100, 50}, nullptr, 30);
    const glm::dmat4 scale2 =
        WbMatrix::translation(100, 100) * WbMatrix::scaling(2, 2) * WbMatrix::translation(-100, -100);
    // Box a goes from 100 to 200, then the scale about 100 puts its left edge at 100 + 2 * 100 =
    // 300 with size 200 x 100. The third drag is undone, so it leaves no trace in that rectangle.
    auto move = drag({a, text}, TransformType::translate, {WbMatrix::translation(100, 0)});
    auto grow = drag({a, text}, TransformType::scale, {scale2});
    auto undone = drag({a}, TransformType::translate, {WbMatrix::translation(0, 300)});
    ASSERT_TRUE(board->page->actionManager->undoAction().success);
    undone->updateUndo();
    expectRect(px(a), 300, 100, 200, 100);

    // The canvas halves: every graphic is rebuilt from the actions' relative matrices.
    gdm.drawerWidth = 500;
    gdm.drawerHeight = 500;
    std::vector<std::shared_ptr<FActionTransformGraphic>> actions;
    for (const auto& action : board->page->actionManager->getActions()) {
        if (auto t = std::dynamic_pointer_cast<FActionTransformGraphic>(action)) actions.push_back(t);
    }
    // An undone action stays in the history list, so the rebuild meets it too and has to leave it
    // unapplied.
    ASSERT_EQ(actions.size(), 3u);
    // All actions are reset before the first is reapplied, and they are reapplied in history
    // order. The order counts because a move and a scale don't commute: doubling a first and
    // moving it afterwards would end at 200 on the full canvas, not 300.
    for (const auto& t : actions) t->resetTransformState();
    for (const auto& t : actions) t->updateFrame4CanvasSizeChanged();
    // Box a: moved by 100 then doubled about (100, 100), at half size; the undone move stays off.
    expectRect(px(a), 150, 50, 100, 50);
    // The text was moved, never scaled, here as on the board that dragged it.
    expectRect(px(text), 250, 50, 50, 25);

    // Redo after the re-fit applies the re-fitted matrix once.
    ASSERT_TRUE(board->page->actionManager->redoAction().success);
    // The move of 300 was made on the full canvas and is worth 150 on the halved one, so the top
    // goes from 50 to 200.
    undone->updateRedo();
    expectRect(px(a), 150, 200, 100, 50);
    (void)move;
    (void)grow;
}

TEST_F(TransformTest, RecordMatricesRoundTrip) {
    auto b = board->box("b", {100, 100, 100, 50});
    auto t = drag({b}, TransformType::translate, {WbMatrix::translation(250, 100)});
    // glm stores columns first, so [3][0] and [3][1] hold the x and y shift. They are kept as
    // fractions of the drawer size: 250 / 1000 = 0.25 and 100 / 1000 = 0.1.
    t->makeRelativeTransformMatrix();
    EXPECT_DOUBLE_EQ(t->relativeMatrix[3][0], 0.25);
    EXPECT_DOUBLE_EQ(t->relativeMatrix[3][1], 0.1);

    // A peer's transform: loaded with its relative matrix, applied once by the replay.
    auto c = board->box("c", {0, 0, 100, 100});
    auto peer = std::make_shared<FActionTransformGraphic>(board->page);
    peer->graphics = {c};
    peer->relativeMatrix = t->relativeMatrix;
    // Has to come before transform4Async, which needs the pixel matrix: 0.25 and 0.1 become 250
    // and 100 again. This action never runs through start, doing or end.
    peer->makeAbsoluteTransformMatrix();
    peer->transform4Async();
    expectRect(px(c), 250, 100, 100, 100);
    // The replay counts as applied, so an undo step finds something to take back.
    EXPECT_TRUE(peer->updateUndo().has_value());
    expectRect(px(c), 0, 0, 100, 100);
    // Undo must leave the matrix itself intact, or converting it back would no longer give 0.25.
    peer->makeRelativeTransformMatrix();
    EXPECT_DOUBLE_EQ(peer->relativeMatrix[3][0], 0.25);
}

}  // namespace
