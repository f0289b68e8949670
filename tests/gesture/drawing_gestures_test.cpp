/*
 * Runs the drawing and erasing tools by feeding pointer events through a gesture rig and checks
 * what they leave behind. An event goes from the rig's dispatcher to the active gesture, which
 * keeps an action in the history and a graphic on the page and sends finished actions to a
 * listener. The tests drain the rig before they look at sent actions or at the painted content, as
 * that work is not done when the pointer call returns. The rest covers minimum sizes, several
 * pointers, tool switches in mid-stroke, pen choice and erasing.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "action/f_action_draw_trace.h"
#include "action/f_action_rect_erasure.h"
#include "action/f_action_type.h"
#include "action/shape_drawing_action.h"
#include "gesture/f_gesture_draw_arrow_line.h"
#include "gesture/f_gesture_draw_circle.h"
#include "gesture/f_gesture_draw_line.h"
#include "gesture/f_gesture_draw_rect.h"
#include "gesture/f_gesture_draw_triangle.h"
#include "gesture/f_gesture_multi_touch.h"
#include "gesture/f_gesture_rect_erasure.h"
#include "gesture/gesture_test_support.h"
#include "gesture/tool_index.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_type.h"
#include "graphic/pen/pen_type.h"
#include "graphic/polygon_graphic.h"
#include "support/test_support.h"

using namespace gesturetest;
using K = PointerEvent::Kind;

namespace {

// Allows one pixel of slack on each side, so that rounding in a bound does not fail a point lying
// on its edge.
[[nodiscard]] bool boundHolds(const DirtyRect& b, QPointF p) {
    return b.left - 1 <= p.x() && p.x() <= b.right + 1 && b.top - 1 <= p.y() && p.y() <= b.bottom + 1;
}

// One drag per tool from canvas pixel (100, 50) to (180, 130): what lands in the history, what goes
// to the peers and where the graphic lies.
TEST(DrawingGesturesTest, EveryDrawingToolTurnsADragIntoOneSentActionWithItsGraphic) {
    struct Case {
        int tool;
        int actionType;
        int graphicType;
        bool boundHoldsEnd;
    };
    // Tools 5, 7 and 11 all produce a quadrilateral and differ only in their action type, so both
    // types are checked. For the hexagon and the pentagon the bound is only required to hold the
    // start of the drag, not its end.
    const Case cases[] = {
        {0, FActionType::action_drawtrace, FGraphicType::typeTrace, true},
        {3, FActionType::action_drawtrace, FGraphicType::typeTrace, true},
        {2, FActionType::action_drawline, FGraphicType::typeLine, true},
        {4, FActionType::action_drawarrowline, FGraphicType::typeArrowLine, true},
        {5, FActionType::action_drawparallelogram, FGraphicType::typeQuadrilateral, true},
        {6, FActionType::action_drawcapsulerect, FGraphicType::typeCapsuleRect, true},
        {7, FActionType::action_drawrhombus, FGraphicType::typeQuadrilateral, true},
        {8, FActionType::action_drawequilateralhexagon, FGraphicType::typeHexagon, false},
        {9, FActionType::action_drawcircle, FGraphicType::typeCircle, true},
        {10, FActionType::action_drawequilateraltriangle, FGraphicType::typeTriangle, true},
        {11, FActionType::action_drawrect, FGraphicType::typeQuadrilateral, true},
        {12, FActionType::action_drawpentagon, FGraphicType::typePentagon, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        GestureRig rig;
        ASSERT_TRUE(rig.dispatcher.setActiveGesture(c.tool));
        // Each tool in the table can be reached as this one gesture type, which carries the colour
        // and the size. Only the arrow needs a line type as well, set below.
        auto tool = rig.gesture<FGestureTrace>(c.tool);
        tool->color = Qt::black;
        tool->size = 4;
        if (auto arrow = std::dynamic_pointer_cast<FGestureDrawArrowLine>(tool)) arrow->lineType = LineType::SOLID_SINGLE;
        const QPointF from(100, 50), to(180, 130);
        rig.down(from.x(), from.y());
        // Eight steps of 10 pixels end on (180, 130), so the up comes at the position of the last
        // move.
        for (int i = 1; i <= 8; ++i) rig.move(from.x() + 10 * i, from.y() + 10 * i);
        rig.up(to.x(), to.y());
        rig.drain();

        // The pen's action kind is its own (56 files as a trace).
        const auto history = rig.history();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0]->getType(), c.actionType);
        EXPECT_EQ(history[0]->state, FAction::kStateEnded);
        // The whole vector is compared, so a second message for the same drag would fail as well
        // as a wrong type.
        EXPECT_EQ(rig.sentTypes(), std::vector<int>{c.actionType});
        const auto graphics = rig.graphics();
        ASSERT_EQ(graphics.size(), 1u);
        EXPECT_EQ(graphics[0]->getType(), c.graphicType);
        EXPECT_EQ(graphics[0]->userInfo->veskNumber, "me");
        const DirtyRect b = graphics[0]->getBound();
        EXPECT_TRUE(boundHolds(b, from)) << b.left << "," << b.top << " " << b.right << "," << b.bottom;
        if (c.boundHoldsEnd) {
            EXPECT_TRUE(boundHolds(b, to));
        }
    }
}

TEST(DrawingGesturesTest, LineEndsAreTheNormalisedPointerPositions) {
    GestureRig rig;
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(2));
    rig.drag({40, 60}, {240, 160});
    auto line = std::dynamic_pointer_cast<FGraphicLine>(rig.graphics().at(0));
    ASSERT_TRUE(line);
    // The canvas is 400 x 200 and each axis is divided by its own length: 40 / 400 = 0.1 and 60 /
    // 200 = 0.3, then 240 / 400 = 0.6 and 160 / 200 = 0.8.
    EXPECT_NEAR(line->points[0].x(), 0.1, 1e-9);
    EXPECT_NEAR(line->points[0].y(), 0.3, 1e-9);
    EXPECT_NEAR(line->points[1].x(), 0.6, 1e-9);
    EXPECT_NEAR(line->points[1].y(), 0.8, 1e-9);
}

// Sizes at and just below each bound (drawer 400 x 200). No drawer step runs before the up: the
// gesture must judge the latest drag point, also on a page without painter.
TEST(DrawingGesturesTest, ShapesAtTheirMinimumSizeStayAndJustBelowItAreDropped) {
    struct Case {
        const char* name;
        int tool;
        QPointF kept;     // drag vector that gives exactly the bound
        QPointF dropped;  // a little less
    };
    // The circle takes the drag as its diameter, so 19.9 gives a radius of 9.95 and is dropped.
    // The rectangle tool makes a square from the longer component: (10, 4) gives 4 * 10 = 40,
    // while (9.9, 4) gives 39.6. The capsule fails as soon as one side is short, here 9.9.
    const Case cases[] = {
        {"line 15", 2, {15, 0}, {14.9, 0}},
        // Diameter drag: radius 10 px.
        {"circle r 10", 9, {20, 0}, {19.9, 0}},
        // Square of side 10: perimeter 40.
        {"rect perimeter 40", 11, {10, 4}, {9.9, 4}},
        // Capsule: both sides at least 10.
        {"capsule 10 x 10", 6, {10, 10}, {10, 9.9}},
    };
    for (bool withPainter : {true, false}) {
        for (const Case& c : cases) {
            for (bool big : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (big ? " kept" : " dropped") +
                             (withPainter ? "" : " no painter"));
                GestureRig rig(withPainter);
                ASSERT_TRUE(rig.dispatcher.setActiveGesture(c.tool));
                const QPointF from(100, 100);
                const QPointF to = from + (big ? c.kept : c.dropped);
                rig.down(from.x(), from.y());
                rig.move(from.x() + 1, from.y());  // arms the circle and the rectangle
                rig.move(to.x(), to.y());
                rig.up(to.x(), to.y());
                // A dropped shape has to vanish from both the history and the page, since an
                // action left without its graphic, or the reverse, would put them out of step.
                EXPECT_EQ(rig.history().size(), big ? 1u : 0u);
                EXPECT_EQ(rig.graphics().size(), big ? 1u : 0u);
            }
        }
    }
}

TEST(DrawingGesturesTest, AClickWithAShapeToolLeavesNothing) {
    // The shape tools only: the two trace tools, 0 and 3, and the eraser, 1, are left out.
    for (int tool : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        SCOPED_TRACE(tool);
        GestureRig rig;
        ASSERT_TRUE(rig.dispatcher.setActiveGesture(tool));
        rig.down(100, 100);
        rig.up(100, 100);
        rig.drain();
        EXPECT_TRUE(rig.history().empty());
        EXPECT_TRUE(rig.graphics().empty());
        // The shape has no size, so the peers must not hear of it either.
        EXPECT_TRUE(rig.listener->sent.empty());
    }
}

TEST(DrawingGesturesTest, TriangleAndPentagonMeasureVerticalDistancesByTheWidth) {
    // A drag of (3, 8) px: the drawn outline is about 23 px, but the vertical 8 px (0.04 of the
    // height) count as 16 (0.04 * 400), so the triangle is kept.
    GestureRig rig;
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(10));
    rig.down(100, 100);
    rig.move(100, 101);
    rig.move(103, 108);
    rig.up(103, 108);
    auto triangle = std::dynamic_pointer_cast<PolygonGraphic>(rig.graphics().at(0));
    ASSERT_TRUE(triangle);
    // The same points are measured twice. With the true height of 200 the outline is below 30, and
    // with the width of 400 used for both axes it reaches 30. The shape was kept, so it was judged
    // by the second measure.
    EXPECT_LT(ShapeSizes::perimeter(triangle->points, 400, 200), 30);
    EXPECT_GE(ShapeSizes::perimeter(triangle->points, 400, 400), 30);
}

TEST(DrawingGesturesTest, TheFirstMoveOnlyArmsTheRectangle) {
    GestureRig rig;
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(11));
    auto rect = rig.gesture<FGestureDrawRect>(11);
    rig.down(100, 100);
    rig.move(150, 150);
    EXPECT_EQ(rect->state, 1);
    // The end is still at the down point, 100 / 400 = 0.25. Had the move to 150 counted, it would
    // be 0.375. The next move does count and gives 160 / 400 = 0.4.
    EXPECT_NEAR(rect->currentAction->endPoint.value_or(QPointF()).x(), 0.25, 1e-12)
        << "the arming move sends nothing";
    rig.move(160, 160);
    EXPECT_NEAR(rect->currentAction->endPoint->x(), 0.4, 1e-12);
}

TEST(DrawingGesturesTest, TwoPointersOnThePenDrawTwoStrokesEachEndedByItsOwnUp) {
    GestureRig rig;
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(3));
    auto pen = rig.gesture<FGestureMultiTouch>(3);
    rig.down(50, 50, 1);
    rig.down(300, 50, 2);
    rig.move(80, 100, 1);
    rig.move(330, 100, 2);
    rig.up(80, 100, 1);
    // Running strokes are kept by pointer id, and an up removes only its own entry. Pointer 2 must
    // still be there, or its later moves would have no stroke to go to.
    ASSERT_EQ(pen->actionsByPointer.size(), 1u);
    EXPECT_TRUE(pen->actionsByPointer.count(2));
    rig.move(360, 150, 2);
    rig.up(360, 150, 2);
    rig.drain();
    EXPECT_EQ(rig.sentTypes(), (std::vector<int>{0, 0}));
    const auto graphics = rig.graphics();
    ASSERT_EQ(graphics.size(), 2u);
    // The first stroke runs from x = 50 to 80 and the second from 300 to 360. A point added to the
    // wrong stroke would stretch a bound across the dividing line at 200.
    EXPECT_LT(graphics[0]->getBound().right, 200);
    EXPECT_GT(graphics[1]->getBound().left, 200);
}

TEST(DrawingGesturesTest, ADownOnAPointerWithARunningStrokeEndsThatStrokeFirst) {
    GestureRig rig;
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(3));
    rig.down(50, 50);
    rig.move(90, 90);
    // The up was swallowed elsewhere; the same pointer goes down again.
    rig.down(200, 50);
    rig.up(240, 90);
    rig.drain();
    const auto history = rig.history();
    ASSERT_EQ(history.size(), 2u);
    // The second down ended this stroke. The only up in the test belongs to the second one, and
    // both are sent.
    EXPECT_EQ(history[0]->state, FAction::kStateEnded);
    EXPECT_EQ(rig.sentTypes().size(), 2u);
}

TEST(DrawingGesturesTest, SwitchingToolsMidStrokeEndsTheStrokeAndTheShape) {
    GestureRig rig;
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(3));
    rig.down(50, 50);
    rig.move(90, 90);
    // The pen never gets an up here, so the switch itself has to end its stroke.
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(9));
    rig.move(120, 120);  // reaches the circle, which holds nothing
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(11));
    rig.down(100, 100);
    // The first move only arms the rectangle. The one after it gives the shape its size, without
    // which it would be dropped.
    rig.move(101, 100);
    rig.move(160, 150);
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(2));
    // The up reaches the line tool, which has seen no down, and it must not add a third action.
    rig.up(160, 150);
    rig.drain();
    const auto history = rig.history();
    ASSERT_EQ(history.size(), 2u);
    for (const auto& a : history) EXPECT_EQ(a->state, FAction::kStateEnded);
    // The pen's stroke comes first, then the rectangle, in the order in which they ended.
    EXPECT_EQ(rig.sentTypes(), (std::vector<int>{0, FActionType::action_drawrect}));
}

TEST(DrawingGesturesTest, ASecondFingerOnTheTriangleFinishesTheFirstAndOnlyItsOwnMovesCount) {
    GestureRig rig;
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(10));
    auto triangle = rig.gesture<FGestureDrawTriangle>(10);
    rig.down(50, 50, 1);
    rig.move(51, 50, 1);
    rig.move(100, 100, 1);
    rig.down(200, 50, 2);
    // Read right after the second down: the first triangle was ended by it and was large enough to
    // stay, and the second has already begun.
    ASSERT_EQ(rig.history().size(), 2u);
    EXPECT_EQ(rig.history()[0]->state, FAction::kStateEnded);
    EXPECT_EQ(triangle->trackedPointer, 2);
    // Sent twice because a single move would only arm the shape. If the moves of pointer 1
    // counted, the second one would already drag the new triangle.
    rig.move(300, 150, 1);
    rig.move(300, 150, 1);
    EXPECT_EQ(triangle->state, 0) << "moves of the first finger are ignored";
    rig.move(201, 50, 2);
    rig.move(260, 120, 2);
    // Unlike the moves, an up is not matched to the tracked pointer: the first finger's up ends
    // the second finger's triangle and clears the current action.
    rig.up(100, 100, 1);
    EXPECT_EQ(rig.history().size(), 2u);
    EXPECT_EQ(rig.history()[1]->state, FAction::kStateEnded);
    EXPECT_EQ(triangle->currentAction, nullptr);
}

TEST(DrawingGesturesTest, StylusPressureChoosesThePressurePen) {
    struct Case {
        PointerEvent::Device device;
        double pressure;
        PenType expected;
    };
    // The pressure pen needs both a stylus and a pressure below full, shown here with 0.5. A
    // stylus at 1.0 gets the normal pen, and so do a mouse and a finger even when they report a
    // lower pressure.
    const Case cases[] = {
        {PointerEvent::Device::stylus, 0.5, PenType::PRESSURES},
        {PointerEvent::Device::stylus, 1.0, PenType::NORMALPEN},
        {PointerEvent::Device::mouse, 0.5, PenType::NORMALPEN},
        {PointerEvent::Device::touch, 0.3, PenType::NORMALPEN},
    };
    for (const Case& c : cases) {
        GestureRig rig;
        ASSERT_TRUE(rig.dispatcher.setActiveGesture(3));
        rig.send(K::down, 50, 50, 0, c.device, c.pressure);
        // The pen is chosen on the down, so the trace is read from the list of unfinished graphics
        // before the up.
        auto trace = std::dynamic_pointer_cast<FGraphicTrace>(rig.page->graphicManager->inProgressList.at(0));
        ASSERT_TRUE(trace);
        // Only the bezier pen is NORMALPEN; PRESSURES draws with the fountain pen.
        EXPECT_EQ(trace->hasBezierPen(), c.expected == PenType::NORMALPEN)
            << static_cast<int>(c.device) << " " << c.pressure;
        rig.up(50, 50);
    }
}

TEST(DrawingGesturesTest, AnEraserDragEndsExactlyOnceHoweverItEnds) {
    for (const char* how : {"up", "stop", "down"}) {
        SCOPED_TRACE(how);
        GestureRig rig;
        ASSERT_TRUE(rig.dispatcher.setActiveGesture(1));
        auto eraser = rig.gesture<FGestureRectErasure>(1);
        rig.down(50, 50);
        rig.move(90, 50);
        // Kept apart from the gesture, which may hold another action once the drag has ended or a
        // new one has begun.
        auto first = eraser->erasureAction;
        ASSERT_TRUE(first);
        if (std::string(how) == "up") rig.up(90, 50);
        if (std::string(how) == "stop") {
            rig.dispatcher.setActiveGesture(3);
        }
        if (std::string(how) == "down") rig.down(200, 50);
        EXPECT_EQ(first->state, FAction::kStateEnded);
        // Stopping again with no drag under way must be harmless and leave the ended action as it
        // is. After "down" the first of these calls also finds the second drag still running.
        eraser->stop();
        eraser->stop();
        EXPECT_EQ(first->state, FAction::kStateEnded);
    }
}

}  // namespace

namespace {

// The content picture built step by step from the gestures' messages equals painting the page's
// graphics afresh.
TEST(DrawingGesturesTest, TheContentAfterDrawingMatchesAFullRedrawOfThePage) {
    GestureRig rig;
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(3));
    auto pen = rig.gesture<FGestureTrace>(3);
    pen->color = Qt::blue;
    pen->size = 6;
    rig.down(40, 40);
    for (int i = 1; i <= 20; ++i) rig.move(40 + 8 * i, 40 + 3 * i);
    rig.up(200, 100);
    rig.drain();
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(9));
    auto circle = rig.gesture<FGestureTrace>(9);
    circle->color = Qt::darkGreen;
    circle->size = 4;
    rig.drag({250, 100}, {350, 100});
    rig.drain();

    // Has the same size as the rig's canvas, so the two pictures can be compared pixel by pixel.
    QImage expected(400, 200, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        // Name labels are painted over each frame, never into the content layer.
        for (const auto& g : rig.page->graphicManager->drawingList) {
            if (g->getType() != FGraphicType::typeNameLabel) g->draw(p);
        }
    }
    // The content layer is transparent where nothing is drawn; compare it as shown, over white.
    QImage content(expected.size(), QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::white);
    {
        QPainter p(&content);
        p.drawImage(0, 0, rig.painter.getContentLayer()->getImage());
    }
    int differing = 0, painted = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) {
            const QColor a = content.pixelColor(x, y), b = expected.pixelColor(x, y);
            // Counts the pixels of the expected picture that are not pure white, which serves as
            // the yardstick for the tolerance below.
            painted += b != QColor(Qt::white);
            // The sum of the three channel differences is compared with 60, and the result adds 0
            // or 1. A pixel off by 20 in each channel still passes, while blue against white
            // differs by 510 and counts.
            differing += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60;
        }
    }
    // Without this lower limit two blank pictures would count as a match.
    EXPECT_GT(painted, 500);
    // Allows just under 2 percent of the painted pixels to differ: with 1000 painted, at most 19
    // may.
    EXPECT_LT(differing, painted / 50) << differing << " of " << painted;
}

TEST(DrawingGesturesTest, AnEraserClickOnAShapeHidesIt) {
    GestureRig rig;
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(11));
    rig.drag({100, 50}, {160, 110});
    rig.drain();
    // Held across the erasing, so that its visible flag can be read even if the page's lists
    // change.
    auto rect = rig.graphics().at(0);
    ASSERT_TRUE(rig.dispatcher.setActiveGesture(1));
    // On the left side of the outline.
    rig.down(100, 80);
    rig.up(100, 80);
    // The hit test does not have to be finished when the up returns, so the rig is drained again
    // on each poll until the shape is hidden.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        rig.drain();
        return !rect->visible;
    }));
    rig.drain();
    // The erasure comes after the rectangle both in the history and among the sent actions, so the
    // last entry is checked in each.
    EXPECT_EQ(rig.history().back()->getType(), FActionType::action_recterasure);
    EXPECT_EQ(rig.sentTypes().back(), FActionType::action_recterasure);
}

}  // namespace
