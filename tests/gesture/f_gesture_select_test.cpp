/*
 * Drives the lasso selection gesture with pointer events and checks the selection, the transform
 * matrix, the listener calls and the actions sent. A test draws a rectangle, activates the gesture
 * and then either lassos the shape or installs a frame of known size, so that the expected numbers
 * follow from that frame. A press inside, on a handle or on the knob creates a transform action,
 * moves update its matrix, and an up or cancel ends it. Tests with several pointers pin down which
 * pointer may feed or end a running lasso or transform.
 */
#include "gesture/f_gesture_select.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>

#include "action/f_action_transform_graphic.h"
#include "gesture/select_test_support.h"
#include "gesture/transform_type.h"
#include "support/test_support.h"

using namespace gesturetest;

namespace {

// The same index is used to fetch the gesture and to activate it, so it has to match the slot the
// gesture occupies in the dispatcher.
constexpr int kSelect = 14;

struct SelectRig : GestureRig {
    RecordingSelectListener listener;
    std::shared_ptr<FGestureSelect> select;
    SelectRig() {
        select = gesture<FGestureSelect>(kSelect);
        // Registered by address, so the rig has to stay where it was built.
        select->listeners.push_back(&listener);
    }
    void activate() { dispatcher.setActiveGesture(kSelect); }
    // A loop around canvas (x0, y0)-(x1, y1).
    void lasso(double x0, double y0, double x1, double y1, int pointer = 0) {
        // The path stops one pixel short of its start: lasso(80, 30, 180, 130) ends at (80, 31).
        // The shape is caught although the loop is not closed exactly.
        down(x0, y0, pointer);
        move(x1, y0, pointer);
        move(x1, y1, pointer);
        move(x0, y1, pointer);
        move(x0, y0 + 1, pointer);
        up(x0, y0 + 1, pointer);
    }
    [[nodiscard]] int frames() const {
        int n = 0;
        // Selection frames are in the same drawing list as the drawn shapes, so they are told
        // apart by type; each match adds 1.
        for (const auto& g : page->graphicManager->drawingList) n += g->getType() == FGraphicType::typeSelected;
        return n;
    }
    // Null when no transform is running, which tests use to see that an up or cancel has ended it.
    [[nodiscard]] std::shared_ptr<FActionTransformGraphic> transform() const {
        return select->selectedTouchProcess.transformAction;
    }
};

QPointF apply(const glm::dmat4& m, QPointF p) {
    // The fourth component is 1 so that the translation column takes effect. Applied to (0, 0), a
    // pure translation therefore gives its own offset.
    const glm::dvec4 r = m * glm::dvec4(p.x(), p.y(), 0, 1);
    return {r.x, r.y};
}

TEST(FGestureSelectTest, ALassoAroundAShapeSelectsItAndOneCatchingNothingReportsNone) {
    SelectRig rig;
    drawRect(rig, {100, 50}, {150, 100});
    rig.activate();
    // This loop lies well to the right of the rectangle, which ends at x = 150, so it catches
    // nothing.
    rig.lasso(300, 150, 380, 190);
    EXPECT_EQ(rig.listener.calls, QStringList{"unselect:none"});
    EXPECT_EQ(rig.select->selectAction, nullptr);
    EXPECT_EQ(rig.frames(), 0);

    rig.lasso(80, 30, 180, 130);
    ASSERT_TRUE(rig.select->selectAction);
    EXPECT_EQ(rig.select->selectAction->selectedList.size(), 1);
    EXPECT_EQ(rig.frames(), 1);
    EXPECT_EQ(rig.listener.calls.last(), "selected");
    EXPECT_EQ(rig.history().size(), 1u) << "only the rectangle: lassos never enter the history";
    EXPECT_EQ(rig.sentTypes(), std::vector<int>{FActionType::action_drawrect});
}

TEST(FGestureSelectTest, DraggingInsideMovesTheSelectionByOneSentTransform) {
    SelectRig rig;
    drawRect(rig, {100, 50}, {150, 100});
    rig.activate();
    rig.lasso(80, 30, 180, 130);
    const DirtyRect before = rig.graphics().at(0)->getBound();
    rig.down(125, 75);
    rig.move(135, 80);
    rig.move(155, 95);
    ASSERT_TRUE(rig.transform());
    EXPECT_EQ(rig.transform()->transType, TransformType::translate);
    // The offset counts from the press and not from the last move: 155 - 125 = 30 and 95 - 75 =
    // 20, although the second move alone was (20, 15).
    EXPECT_EQ(apply(*rig.transform()->totalMatrix, {0, 0}), QPointF(30, 20));
    rig.up(155, 95);
    rig.drain();
    const DirtyRect after = rig.graphics().at(0)->getBound();
    EXPECT_NEAR(after.left - before.left, 30, 1e-6);
    EXPECT_NEAR(after.top - before.top, 20, 1e-6);
    EXPECT_EQ(rig.sentTypes().back(), FActionType::action_transformgraphic);
    EXPECT_EQ(rig.listener.calls.last(), "show");
    EXPECT_EQ(rig.frames(), 1);
}

// A 100 x 50 frame at (100, 50): exact matrices of one handle step.
TEST(FGestureSelectTest, HandleDragsScaleAboutTheOppositeCornerOrEdge) {
    struct Case {
        const char* name;
        QPointF press;
        QPointF delta;
        // Expected scale factors, and the point that has to stay fixed while scaling.
        double sx, sy, px, py;
    };
    // Corners scale both axes by one factor. For the top-left corner the width goes from 100 to
    // 110 and the height from 50 to 54, and 1.09 is the mean of 1.1 and 1.08. Edges scale one axis
    // and ignore the sideways part: moving the top edge by (20, -10) gives 60 / 50 = 1.2 in height
    // and leaves the width at 1.0.
    const Case cases[] = {
        {"top-left corner", {100, 50}, {-10, -4}, 1.09, 1.09, 200, 100},
        {"bottom-right corner", {200, 100}, {10, 5}, 1.1, 1.1, 100, 50},
        {"top edge, sideways and up", {150, 50}, {20, -10}, 1.0, 1.2, 150, 100},
        {"right edge", {200, 75}, {10, 5}, 1.1, 1.0, 100, 75},
        {"bottom edge", {150, 100}, {7, 5}, 1.0, 1.1, 150, 50},
        {"left edge", {100, 75}, {-10, 3}, 1.1, 1.0, 200, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectRig rig;
        drawRect(rig, {120, 60}, {150, 90});
        rig.activate();
        // The frame is larger than the rectangle inside it, and the expected values come from the
        // frame's 100 x 50 size.
        selectWithFrame(rig, *rig.select, DirtyRect(100, 50, 200, 100));
        rig.down(c.press.x(), c.press.y());
        ASSERT_TRUE(rig.transform());
        rig.move(c.press.x() + c.delta.x(), c.press.y() + c.delta.y());
        ASSERT_TRUE(rig.transform()->totalMatrix);
        const glm::dmat4 m = *rig.transform()->totalMatrix;
        // glm indexes the column first: m[0][0] and m[1][1] are the scale factors, and m[0][1]
        // would be non-zero if a rotation or skew had crept in.
        EXPECT_NEAR(m[0][0], c.sx, 1e-9);
        EXPECT_NEAR(m[1][1], c.sy, 1e-9);
        EXPECT_NEAR(m[0][1], 0, 1e-12);
        // A point that the matrix maps onto itself is the centre of the scaling.
        const QPointF pivot = apply(m, {c.px, c.py});
        EXPECT_NEAR(pivot.x(), c.px, 1e-9);
        EXPECT_NEAR(pivot.y(), c.py, 1e-9);
        EXPECT_EQ(rig.transform()->transType, TransformType::scale);
        rig.up(c.press.x() + c.delta.x(), c.press.y() + c.delta.y());
        EXPECT_FALSE(rig.select->isMidpointScaling);
    }
}

TEST(FGestureSelectTest, ALowFrameIsNeverShrunkButCanGrow) {
    SelectRig rig;
    drawRect(rig, {120, 60}, {150, 90});
    rig.activate();
    auto s = selectWithFrame(rig, *rig.select, DirtyRect(100, 50, 200, 58));
    rig.down(150, 50);  // top edge
    ASSERT_TRUE(rig.transform());
    // Following the pointer would lower the top edge by 3 and leave a height of 5, so the height
    // has to stay at 8.
    rig.move(150, 53);
    EXPECT_NEAR(s->selectedUI->getHeight(), 8, 1e-9) << "an 8 px high frame does not get lower";
    rig.move(150, 45);
    EXPECT_GT(s->selectedUI->getHeight(), 8);
}

TEST(FGestureSelectTest, ScalingStaysFiniteAndKeepsEveryAxisAtLeastTenPixels) {
    struct Case {
        const char* name;
        DirtyRect frame;
        QPointF press;
        std::vector<QPointF> path;
    };
    // The first path takes the corner beyond its pivot at (100, 50) and then far out again. The
    // second takes the bottom edge to y = 10, above the top edge at 50, where a plain calculation
    // gives a height of -40. The third starts 0.2 high, where dividing by the height gives huge
    // factors.
    const Case cases[] = {
        {"corner dragged past its pivot", DirtyRect(100, 50, 200, 100), {200, 100}, {{60, 20}, {0, 0}, {300, 190}}},
        {"edge collapsed and dragged on", DirtyRect(100, 50, 200, 100), {150, 100}, {{150, 10}, {150, 0}, {150, 60}}},
        {"near-zero height", DirtyRect(100, 50, 200, 50.2), {200, 50.2}, {{210, 80}, {230, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectRig rig;
        drawRect(rig, {120, 60}, {150, 90});
        rig.activate();
        auto s = selectWithFrame(rig, *rig.select, c.frame);
        const double h0 = s->selectedUI->getHeight();
        rig.down(c.press.x(), c.press.y());
        ASSERT_TRUE(rig.transform());
        for (QPointF p : c.path) {
            rig.move(p.x(), p.y());
            // A move may leave the matrix unset, so it is checked only when present; the size
            // limits are checked after every move regardless.
            if (rig.transform()->totalMatrix) {
                const glm::dmat4 m = *rig.transform()->totalMatrix;
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j) ASSERT_TRUE(std::isfinite(m[i][j]));
            }
            EXPECT_GE(s->selectedUI->getWidth(), 10 - 1e-9);
            // A frame that starts lower than 10 is held to its starting height instead: the floor
            // is 10 for the 50 high frames and about 0.2 for the flat one.
            EXPECT_GE(s->selectedUI->getHeight(), std::min(h0, 10.0) - 1e-9);
        }
        // The up comes at (0, 0), away from the last move, and the bounds of the graphic still
        // have to be finite afterwards.
        rig.up(0, 0);
        rig.drain();
        const DirtyRect b = rig.graphics().at(0)->getBound();
        EXPECT_TRUE(std::isfinite(b.left) && std::isfinite(b.bottom));
    }
}

TEST(FGestureSelectTest, TheKnobRotatesAboutTheCentreFollowingOnlyItsOwnPointer) {
    SelectRig rig;
    drawRect(rig, {120, 60}, {150, 90});
    rig.activate();
    auto s = selectWithFrame(rig, *rig.select, DirtyRect(100, 50, 200, 100));
    // The knob sits above the top edge's midpoint.
    QPointF knob(150, 50);
    while (knob.y() > -40 && s->checkTransformState(knob) != 16) knob.ry() -= 1;
    // The upward search gives up at y = -40, so this makes sure that it stopped on the knob and
    // not at the limit.
    ASSERT_EQ(s->checkTransformState(knob), 16);
    const QPointF centre(150, 75);
    rig.down(knob.x(), knob.y(), 1);
    ASSERT_TRUE(rig.transform());
    ASSERT_EQ(rig.select->selectedTouchProcess.transformState, 16);
    rig.down(350, 150, 2);  // only recorded
    rig.move(360, 170, 2);
    EXPECT_FALSE(rig.transform()->totalMatrix) << "another pointer does not turn the selection";
    // A quarter turn clockwise on screen: the knob goes to the right of the centre.
    const double r = centre.y() - knob.y();
    // The knob starts at (0, -r) from the centre. With y growing downwards, a clockwise quarter
    // turn takes that to (r, 0), so the pointer goes to (150 + r, 75).
    rig.move(centre.x() + r, centre.y(), 1);
    ASSERT_TRUE(rig.transform()->totalMatrix);
    EXPECT_EQ(rig.transform()->transType, TransformType::rotate);
    const glm::dmat4 m = *rig.transform()->totalMatrix;
    const QPointF k = apply(m, knob);
    EXPECT_NEAR(k.x(), centre.x() + r, 1e-9);
    EXPECT_NEAR(k.y(), centre.y(), 1e-9);
    const QPointF c = apply(m, centre);
    EXPECT_NEAR(c.x(), centre.x(), 1e-9);
    EXPECT_NEAR(c.y(), centre.y(), 1e-9);
    // The angle from (1, 0) to (0, 1) is positive, so with y growing downwards a positive angle
    // turns clockwise on screen.
    EXPECT_NEAR(FGestureSelect::getRotateAngle({1, 0}, {0, 1}, {0, 0}), M_PI / 2, 1e-12);
}

TEST(FGestureSelectTest, WithTwoPointersDownMovesAreIgnoredAndTheFirstUpEndsTheTransformOnce) {
    SelectRig rig;
    drawRect(rig, {100, 50}, {150, 100});
    rig.activate();
    rig.lasso(80, 30, 180, 130);
    const int historyBefore = static_cast<int>(rig.history().size());
    rig.down(125, 75, 1);
    rig.move(135, 75, 1);
    // Holding the action here keeps its matrix and state readable after the gesture has dropped
    // it.
    auto first = rig.transform();
    ASSERT_TRUE(first);
    rig.down(300, 150, 2);  // during the transform: recorded only
    EXPECT_EQ(rig.transform(), first);
    // Copied by value, so a later change to the action's own matrix would show up in the
    // comparison.
    const glm::dmat4 before = *first->totalMatrix;
    rig.move(145, 75, 1);
    EXPECT_EQ(*first->totalMatrix, before);
    // Pointer 2 did not start the transform, yet its up ends it while pointer 1 is still down.
    rig.up(300, 150, 2);
    EXPECT_EQ(rig.transform(), nullptr);
    EXPECT_EQ(first->state, FAction::kStateEnded);
    const int selectedBefore = rig.listener.count("selected");
    rig.up(145, 75, 1);  // late up of the other pointer
    EXPECT_EQ(rig.frames(), 1);
    EXPECT_EQ(rig.listener.count("selected"), selectedBefore);
    rig.move(160, 80, 1);
    // The late up and the move after it must not commit again: the whole sequence adds exactly one
    // history entry.
    EXPECT_EQ(static_cast<int>(rig.history().size()), historyBefore + 1);
}

TEST(FGestureSelectTest, TheLassoPointerStillDownAfterAnotherUpEndedTheLassoFeedsNothing) {
    SelectRig rig;
    drawRect(rig, {100, 50}, {150, 100});
    rig.activate();
    rig.down(300, 10, 2);  // another pointer rests on the canvas
    rig.down(80, 30, 1);   // the lasso's pointer
    // Unlike a transform, a lasso keeps following its pointer while a second one is down; without
    // these points the shape would not be caught.
    rig.move(180, 30, 1);
    rig.move(180, 130, 1);
    rig.move(80, 130, 1);
    rig.move(80, 31, 1);
    rig.up(300, 10, 2);  // ends the lasso
    auto selection = rig.select->selectAction;
    ASSERT_TRUE(selection);
    // A selectedUI shows that the lasso was evaluated and caught the shape when the other pointer
    // went up.
    ASSERT_TRUE(selection->selectedUI);
    const auto path = selection->lassoPath;
    // Pointer 1 is still down, but its lasso is over: the move must not extend the path, and its
    // up must not add a second frame.
    rig.move(250, 180, 1);
    rig.up(250, 180, 1);
    EXPECT_EQ(selection->lassoPath, path);
    EXPECT_EQ(rig.frames(), 1);
}

TEST(FGestureSelectTest, AClickInsideLeavesNoTransformAndAPressOutsideStartsANewLasso) {
    SelectRig rig;
    drawRect(rig, {100, 50}, {150, 100});
    rig.activate();
    rig.lasso(80, 30, 180, 130);
    const size_t historyBefore = rig.history().size();
    // Drops the calls made by the lasso, so the checks below see only those of the click and the
    // next press.
    rig.listener.calls.clear();
    rig.down(125, 75);
    rig.up(125, 75);
    // The press inside begins a transform, but without a move it must leave no history entry.
    EXPECT_EQ(rig.history().size(), historyBefore);
    EXPECT_EQ(rig.listener.calls.last(), "show");

    // (350, 180) is outside the frame. This one press drops the old selection and creates a new
    // action, which has no selectedUI until its lasso catches something.
    rig.down(350, 180);
    EXPECT_TRUE(rig.listener.calls.contains("unselect"));
    ASSERT_TRUE(rig.select->selectAction);
    EXPECT_FALSE(rig.select->selectAction->selectedUI) << "the same press draws a new lasso";
    EXPECT_EQ(rig.frames(), 0);
}

TEST(FGestureSelectTest, StopClearsThePointerTablesAndACancelEndsLikeAnUp) {
    SelectRig rig;
    drawRect(rig, {100, 50}, {150, 100});
    rig.activate();
    rig.lasso(80, 30, 180, 130);
    rig.down(125, 75, 1);
    rig.down(300, 150, 2);
    // Set by hand so that the check below sees a real reset and not the initial value.
    rig.select->isMidpointScaling = true;
    // Both pointers are still down and their ups will not reach this gesture, so stopping has to
    // empty the tables; leftover entries would count as extra pointers and block later moves.
    rig.dispatcher.setActiveGesture(3);  // the ups go elsewhere
    EXPECT_TRUE(rig.select->pointerPositions.empty());
    EXPECT_TRUE(rig.select->activePointers.empty());
    EXPECT_FALSE(rig.select->isMidpointScaling);
    EXPECT_EQ(rig.select->selectAction, nullptr);
    EXPECT_EQ(rig.frames(), 0);

    rig.activate();
    rig.lasso(80, 30, 180, 130);
    rig.down(125, 75, 1);
    // The cancel carries (0, 0), far from the press, and the pointer count still has to return to
    // zero.
    rig.send(PointerEvent::Kind::cancel, 0, 0, 1);
    EXPECT_EQ(rig.transform(), nullptr);
    EXPECT_EQ(rig.select->getPointerCount(), 0);
    rig.down(125, 75, 1);
    rig.move(145, 85, 1);
    ASSERT_TRUE(rig.transform()->totalMatrix) << "moving still works after the cancel";
    // The offset counts from the new press: 145 - 125 = 20 and 85 - 75 = 10, with nothing carried
    // over from the cancelled drag.
    EXPECT_EQ(apply(*rig.transform()->totalMatrix, {0, 0}), QPointF(20, 10));

    testsupport::LogCapture logs;
    // Pointer 9 was never pressed, so its up is reported as not handled and is logged.
    EXPECT_FALSE(rig.up(10, 10, 9));
    EXPECT_TRUE(logs.contains("Ignored duplicate PointerUp/PointerCancel for pointer 9"));
}

}  // namespace
