/*
 * Checks how FActionSelect gathers graphics with a lasso and how it holds them once selected.
 * Points enter through start() and doing(), which catch what the stroke touches; end() adds what
 * the closed loop encloses, and selectedList carries the result. The drawn line is a separate
 * matter: updateDoing() smooths the points into lassoLine and returns the area to repaint.
 * Afterwards selected() lifts the selection in the drawing list and unSelect() restores the order.
 * Most drawer steps are called by hand or only seen as posted ids, while the last test lets the
 * painter's own drawer run them.
 */
#include "action/f_action_select.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>

#include "action/editing_test_support.h"
#include "action/f_action_manager.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_arrow_line.h"
#include "graphic/f_graphic_capsule.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_dash_line.h"
#include "graphic/f_graphic_hexagon.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_pentagon.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "graphic/f_graphic_selected.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_triangle.h"
#include "message/kiv_drawer_message_type.h"

using namespace editingtest;
using T = KIVDrawerMessageType;

namespace {

class SelectTest : public EditingFixture {
protected:
    // A lasso as the select gesture drives it: not filed, not sent, one doing per point.
    std::shared_ptr<FActionSelect> lasso(const std::vector<QPointF>& points, bool finish = true) {
        auto s = board->make<FActionSelect>(FActionType::action_select);
        s->sendToRemote = false;
        // The first point goes to start() and the rest to doing(), so the list must hold at least
        // one point.
        s->start(points.front());
        for (size_t i = 1; i < points.size(); ++i) s->doing(points[i]);
        // With finish false the gesture stays open, which lets a test look at selectedList before
        // end() adds the enclosed graphics.
        if (finish) s->end();
        return s;
    }

    // The graphic families, each laid over roughly 150..250 in both axes.
    static std::vector<std::pair<const char*, std::function<FGraphicPtr()>>> families() {
        // The table holds factories, not graphics, because each run paints and files its graphic
        // and so needs a new one.
        return {
            {"line",
             [] {
                 auto g = std::make_shared<FGraphicLine>();
                 g->points = {rel(150, 150), rel(250, 250)};
                 // The points are assigned directly, without a setter, so the transformed list is
                 // filled by hand as well.
                 g->transformedPoints = g->points;
                 return g;
             }},
            {"arrow line",
             [] {
                 auto g = std::make_shared<FGraphicArrowLine>();
                 g->setPathPoint(0, rel(150, 150));
                 g->setPathPoint(1, rel(250, 250));
                 g->setStrokeSize(2);
                 g->setSolidSingleArrow();
                 return g;
             }},
            {"circle",
             [] {
                 auto g = std::make_shared<FGraphicCircle>();
                 // On a canvas of 1000 pixels this is a radius of 50 around (200, 200), which
                 // covers 150 to 250 like the others.
                 g->setCircle(50.0 / 1000, 0.2, 0.2);
                 return g;
             }},
            {"capsule",
             [] {
                 auto g = std::make_shared<FGraphicCapsule>();
                 g->setCapsuleRect(QRectF(rel(150, 170), rel(250, 230)));
                 return g;
             }},
            {"triangle",
             [] {
                 auto g = std::make_shared<FGraphicTriangle>();
                 g->setTrianglePoint(rel(200, 150), rel(250, 250), rel(150, 250));
                 return g;
             }},
            {"quadrilateral",
             [] {
                 auto g = std::make_shared<FGraphicQuadrilateral>();
                 g->setQuadrilateralPoint(rel(150, 150), rel(250, 150), rel(250, 250), rel(150, 250));
                 return g;
             }},
            {"pentagon",
             [] {
                 auto g = std::make_shared<FGraphicPentagon>();
                 g->setPentagonPoints(rel(200, 150), rel(250, 190), rel(230, 250), rel(170, 250),
                                      rel(150, 190));
                 return g;
             }},
            {"hexagon",
             [] {
                 auto g = std::make_shared<FGraphicHexagon>();
                 g->setPathPoint(rel(170, 150), rel(230, 150), rel(250, 200), rel(230, 250), rel(170, 250),
                                 rel(150, 200));
                 return g;
             }},
            {"text",
             [] {
                 auto g = std::make_shared<FGraphicText>();
                 g->modify({{"text", "Ab"}, {"fontSize", 0.06}, {"color", "#000000"}});
                 g->setPosition(0.16, 0.17);
                 return g;
             }},
            {"trace",
             [] {
                 auto g = std::make_shared<FGraphicTrace>();
                 g->setPenSize(3);
                 g->setPointList({PenPoint(rel(150, 150)), PenPoint(rel(200, 200)), PenPoint(rel(250, 250))});
                 g->setTransformedPointList();
                 g->kind = FGraphic::kindFinishedTrace;
                 return g;
             }},
        };
    }
};

// A zigzag across the middle of the families, from left of them to right of them.
std::vector<QPointF> horizontalStroke() {
    std::vector<QPointF> pts;
    int i = 0;
    // Gives 11 points, (105, 195), (125, 205), (145, 195) and so on to x = 305. The segments stay
    // within 5 pixels of y = 200, the middle of the families.
    for (double x = 105; x <= 305; x += 20) pts.emplace_back(x, (i++ % 2) ? 205 : 195);
    return pts;
}

// Both loops stop one pixel short of their first point, so the end has to close them. This one
// keeps 30 pixels clear of the 150 to 250 area, so no segment touches a graphic and only enclosure
// can catch it.
const std::vector<QPointF> kLoopAround = {{120, 120}, {280, 120}, {280, 280}, {120, 280}, {120, 121}};
const std::vector<QPointF> kLoopElsewhere = {{500, 500}, {600, 500}, {600, 600}, {500, 600}, {500, 501}};

TEST_F(SelectTest, EveryFamilyIsCaughtByACrossingSegmentOrByTheClosedLoop) {
    for (const auto& [name, makeGraphic] : families()) {
        struct Run {
            const char* how;
            std::vector<QPointF> points;
            bool caughtWhileDrawing, caughtAtEnd, labelHidden;
        };
        // The flags follow from when the graphic is caught. A crossing catches it during the drag
        // and hides its label; the loop catches it only in end(), and the label stays visible. The
        // label itself is never part of the selection.
        const Run runs[] = {
            {"crossed", horizontalStroke(), true, true, true},
            {"enclosed", kLoopAround, false, true, false},
            {"missed", kLoopElsewhere, false, false, false},
        };
        for (const Run& run : runs) {
            // Called again by hand so that each of the 30 runs, ten families by three strokes,
            // begins from the fixture's starting state and does not meet the "g" of the run
            // before.
            SetUp();
            FGraphicPtr g = makeGraphic();
            // Sizes that hit tests read (text extent, paths) come from the last paint.
            QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            g->draw(painter);
            painter.end();
            g->gid = "g";
            g->userInfo = board->me->clone();
            board->page->graphicManager->addGraphic(g);
            auto label = board->label("label", "g");
            auto s = lasso(run.points, false);
            EXPECT_EQ(s->selectedList.contains(g), run.caughtWhileDrawing) << name << " " << run.how;
            s->end();
            EXPECT_EQ(s->selectedList.contains(g), run.caughtAtEnd) << name << " " << run.how;
            EXPECT_EQ(s->selectedList.contains(label), false) << name << " " << run.how;
            EXPECT_EQ(!label->visible, run.labelHidden) << name << " " << run.how;
        }
    }
}

TEST_F(SelectTest, TheStartPointCatchesOnlyTheRearmostAndHiddenGraphicsAreNeverCaught) {
    auto back = board->box("back", {100, 100, 100, 100});
    auto front = board->box("front", {150, 150, 100, 100});
    auto undone = board->box("undone", {100, 100, 200, 200});
    undone->visible = false;
    // The point (175, 175) lies in back (100 to 200), in front (150 to 250) and in undone (100 to
    // 300). Only back is taken: it was added first, and undone is hidden.
    auto s = lasso({{175, 175}}, false);
    EXPECT_EQ(s->selectedList, QList<FGraphicPtr>{back});
    // A segment that starts on the front box catches it too.
    s->doing(QPointF(230, 230));
    EXPECT_EQ(s->selectedList, (QList<FGraphicPtr>{back, front}));
    s->end();
    EXPECT_FALSE(s->selectedList.contains(undone));
}

TEST_F(SelectTest, ALassoOfNothingFilesNothingAndSendsNothing) {
    // The local user has an undo and a redo step that a lasso must not disturb.
    auto a = board->fileAction(board->me, "a1");
    a->end();
    auto b = board->fileAction(board->me, "a2");
    b->end();
    // Leaves a1 as the undo step and a2 as the redo step, so both directions are there to be
    // disturbed.
    ASSERT_TRUE(board->page->actionManager->undoAction().success);
    board->takePosted();
    // This is a copy, as auto drops a reference, so it still shows the old state when compared
    // after the lasso.
    const auto before = board->page->actionManager->getActions();

    board->box("b", {100, 100, 50, 50});
    auto s = lasso(kLoopElsewhere);
    EXPECT_TRUE(s->selectedList.isEmpty());
    EXPECT_FALSE(board->inHistory(s));
    EXPECT_EQ(board->page->actionManager->getActions(), before);
    const auto posted = board->takePosted();
    // The drawer still gets its start and end ids, since the stroke has to be painted; only the
    // remote message is absent.
    EXPECT_EQ(posted.front(), T::selected_start);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), T::selected_end), 1);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), T::send_remote_action), 0);
    // Redo still finds a2, so the empty lasso did not displace the undone step.
    EXPECT_TRUE(board->page->actionManager->redoAction().success);
}

TEST_F(SelectTest, SmoothingKeepsTheLastThreeOfMoreThanSixPoints) {
    auto s = lasso({{0, 0}}, false);
    s->doing(QPointF(10, 0));
    s->doing(QPointF(20, 0));
    s->updateDoing();
    // Two points average to their mean: the drawn line has not left its start yet.
    EXPECT_TRUE(s->lassoLine->isEmpty());
    for (int i = 3; i <= 7; ++i) s->doing(QPointF(10.0 * i, 0));
    const auto area = s->updateDoing();
    // Eight points have come in by now, x = 0 to 70. That is more than six, so the window is cut
    // to the last three.
    EXPECT_EQ(s->smoothingWindow, (QList<QPointF>{{50, 0}, {60, 0}, {70, 0}}));
    EXPECT_FALSE(s->lassoLine->isEmpty());
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(*area, s->lassoLine->getBound());
    EXPECT_FALSE(s->updateDoing().has_value());  // nothing new arrived

    // Each point becomes the mean of itself and its direct neighbours. The middle one is (12/3,
    // 6/3) = (4, 2); the ends have one neighbour each, which gives (3, 0) and (6, 3).
    EXPECT_EQ(FActionSelect::movingAverage({{0, 0}, {6, 0}, {6, 6}}),
              (QList<QPointF>{{3, 0}, {4, 2}, {6, 3}}));
    EXPECT_TRUE(FActionSelect::movingAverage({}).isEmpty());
}

TEST_F(SelectTest, FrameKindHitCodesAndTheZOrderOfTheSelection) {
    auto shape = board->box("s", {100, 100, 100, 100});
    auto text = board->box("t", {300, 100, 100, 50}, nullptr, 30);
    auto top = board->box("top", {600, 600, 10, 10});
    auto s = lasso({{50, 50}, {450, 50}, {450, 250}, {50, 250}, {50, 51}});
    ASSERT_EQ(s->selectedList.size(), 2);
    EXPECT_EQ(s->checkTransformState({150, 150}), -1);  // no frame yet

    auto frame = std::make_shared<FGraphicSelected>();
    frame->setCircleRadius();
    frame->setSelectedRect({100, 100, 400, 200});
    s->setSelectedUI(frame);
    EXPECT_EQ(frame->selectType, SelectType::normal);
    // The point is the centre of the frame, which runs from 100 to 400 across and 100 to 200 down:
    // 0 means inside, against -1 without a frame.
    EXPECT_EQ(s->checkTransformState({250, 150}), 0);
    shape->visible = false;  // a selection of (visible) texts only has no handles
    // The frame type is worked out on request, so it has to be asked for again after the
    // visibility changed.
    s->checkSelectUIType();
    EXPECT_EQ(frame->selectType, SelectType::noPoint);
    shape->visible = true;

    auto& list = board->page->graphicManager->drawingList;
    board->takePosted();
    // Lifting moves the selected graphics to the end of the list, past top, so text becomes the
    // last entry. unSelect() must undo exactly this.
    s->selected();
    EXPECT_EQ(list.back(), text);
    EXPECT_EQ(board->takePosted(), std::vector<int>{T::selected_selected});
    // The page goes off screen before the selection is left: the order still comes back.
    board->page->painter = nullptr;
    s->unSelect();
    EXPECT_EQ(list, (QList<FGraphicPtr>{shape, text, top}));
    EXPECT_FALSE(s->isLifted());
    EXPECT_TRUE(board->takePosted().empty());
    // Without a painter nothing is lifted in the first place.
    s->selected();
    EXPECT_EQ(list.back(), top);
}

}  // namespace

namespace {

TEST_F(SelectTest, ALassoThroughThePaintersOwnDrawer) {
    auto b = board->box("b", {100, 100, 100, 100});
    // The loop starts at (120, 120), inside the box that spans 100 to 200, so the start point
    // already catches b before any enclosure test.
    auto s = lasso(kLoopAround, false);
    board->drain();  // the doing steps draw the smoothed loop
    EXPECT_FALSE(s->lassoLine->isEmpty());
    s->end();
    ASSERT_EQ(s->selectedList, QList<FGraphicPtr>{b});
    auto frame = std::make_shared<FGraphicSelected>();
    frame->setCircleRadius();
    frame->setSelectedRect(b->getBound());
    s->setSelectedUI(frame);
    s->selected();
    // The frame is checked only after the drain, because selected() merely posts the step that the
    // drawer then runs.
    board->drain();
    EXPECT_TRUE(frame->visible);
    s->unSelect();
    board->drain();
    EXPECT_FALSE(frame->visible);  // the unselect step hides the frame
}

}  // namespace
