/*
 * Checks which graphics an eraser rectangle hides when it is handed to a collision worker. Each
 * test builds a worker over either traces with their points or a plain list of graphics, starts
 * it, adds rectangles and then either waits for the queued passes or calls stop, which tests what
 * is still pending before it returns. The results are read from the visible flag of the graphics
 * and from the worker's list of deleted ones. The local user and the drawer size come from global
 * data that the fixture resets around each test.
 */
#include "gesture/collision_calculator_executor4_object.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "graphic/f_graphic_arrow_line.h"
#include "graphic/f_graphic_capsule.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_hexagon.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_pentagon.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_triangle.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "support/test_support.h"

namespace {

// A freehand-trace stand-in: type 1 with a fixed bound; the worker reads only type, bound,
// author and canvas size of a trace.
class StubTrace : public FGraphic {
public:
    explicit StubTrace(DirtyRect b) : bound(b) {}
    int getType() const override { return 1; }
    void onDraw(QPainter&) override {}
    DirtyRect getBound() const override { return bound; }
    DirtyRect bound;
};

// A graphic of a type other than a trace, with a default bound, used as a label. It is reached
// through its target's gid and is never handed to the worker itself.
class StubLabel : public FGraphic {
public:
    int getType() const override { return 42; }
    void onDraw(QPainter&) override {}
    DirtyRect getBound() const override { return {}; }
};

// The shared forms a worker is made over.
CollisionCalculatorExecutor4Object::SharedTracePoints traces(
    CollisionCalculatorExecutor4Object::TracePoints t) {
    return std::make_shared<const CollisionCalculatorExecutor4Object::TracePoints>(std::move(t));
}
// This form carries graphics without any trace points, so a worker made from it can only ask the
// shapes themselves.
CollisionCalculatorExecutor4Object::SharedGraphics shared(std::vector<FGraphicPtr> list) {
    return std::make_shared<const std::vector<FGraphicPtr>>(std::move(list));
}

// Sets up a 1000 x 1000 drawer, which makes a pixel simply a thousandth in relative units, and a
// local user "me" whose graphics may be erased. The global data is reset before and after each
// test, so a test that changes the user cannot affect the next one.
class CollisionWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        auto& gdm = GlobalDataManager::instance();
        gdm.drawerWidth = 1000;
        gdm.drawerHeight = 1000;
        gdm.currentUserInfo = FUserInfo::create("me", FRoleType::owner, "Me");
        page = FPage::create();
    }
    void TearDown() override { GlobalDataManager::resetForTest(); }

    // A trace through the given pixel points (relative units on a 1000 x 1000 drawer).
    std::pair<FGraphicPtr, std::vector<QPointF>> trace(const QString& gid, std::vector<QPointF> px,
                                                       const QString& author = "me") {
        // The extremes start beyond any point used here, so the first point replaces all four.
        // With no points at all the bound would stay inverted, so callers pass at least one.
        double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
        std::vector<QPointF> rel;
        for (const QPointF& p : px) {
            l = std::min(l, p.x());
            t = std::min(t, p.y());
            r = std::max(r, p.x());
            b = std::max(b, p.y());
            rel.emplace_back(p.x() / 1000, p.y() / 1000);
        }
        // The bound is in pixels while the returned points are relative. It is 2 pixels wider on
        // each side: points (50, 50) and (60, 60) give 48, 48, 62, 62.
        auto g = std::make_shared<StubTrace>(DirtyRect(l - 2, t - 2, r + 2, b + 2));
        g->gid = gid;
        g->kind = 1;
        g->userInfo = FUserInfo::create(author, FRoleType::owner, author);
        return {g, rel};
    }

    std::shared_ptr<FPage> page;
};

TEST_F(CollisionWorkerTest, TraceHitRules) {
    struct Case {
        const char* name;
        std::vector<QPointF> points;
        DirtyRect rect;
        const char* author;
        bool hit;
    };
    // A point counts as inside from the left and top edges up to, but not including, the right and
    // bottom ones: for 40 to 55, a point at 40 hits and one at 55 does not. A segment with both
    // ends outside hits only if it properly crosses a side. The line from (30, 50) to (50, 30)
    // merely passes through the corner (40, 40), so it misses, as does one running along the top
    // edge.
    const Case cases[] = {
        {"point inside", {{50, 50}, {60, 60}}, {40, 40, 55, 55}, "me", true},
        {"left/top edge is inside", {{40, 40}, {20, 20}}, {40, 40, 55, 55}, "me", true},
        {"right/bottom edge is outside", {{55, 55}, {70, 70}}, {40, 40, 55, 55}, "me", false},
        {"segment crosses, ends outside", {{0, 50}, {100, 50}}, {40, 40, 60, 60}, "me", true},
        {"single point outside", {{10, 10}}, {40, 40, 60, 60}, "me", false},
        {"segment touches a corner only", {{30, 50}, {50, 30}}, {40, 40, 60, 60}, "me", false},
        {"collinear with an edge", {{0, 40}, {100, 40}}, {40, 40, 60, 60}, "me", false},
        {"other user's stroke inside", {{50, 50}, {52, 52}}, {40, 40, 60, 60}, "you", false},
        {"zero-width rectangle skipped", {{50, 50}, {52, 52}}, {50, 40, 50, 60}, "me", false},
        {"negative cells", {{-150, 20}, {-140, 30}}, {-160, 10, -130, 40}, "me", true},
    };
    for (const Case& c : cases) {
        auto t = trace("g", c.points, c.author);
        CollisionCalculatorExecutor4Object worker(traces({t}), page);
        worker.start();
        worker.addRect(c.rect);
        // An empty queue alone does not show that the last pass is over, so the wait asks for both
        // before the results are read.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return worker.pendingCount() == 0 && !worker.processing();
        })) << c.name;
        // The verdict is checked twice, by the deleted list and by the visible flag, as the two
        // must agree.
        EXPECT_EQ(!worker.getDeletedGraphics().empty(), c.hit) << c.name;
        EXPECT_EQ(t.first->visible, !c.hit) << c.name;
        worker.stop();
    }
}

TEST_F(CollisionWorkerTest, HiddenWithItsLabelsAndRecordedOnce) {
    auto t = trace("g1", {{100, 100}, {120, 120}});
    auto label = std::make_shared<StubLabel>();
    label->gid = "label1";
    label->kind = 3;
    // This gid is the only link between the label and the trace. The worker is given the trace
    // alone and has to find the label through the page.
    label->targetGid = "g1";
    page->graphicManager->addGraphic(label);
    CollisionCalculatorExecutor4Object worker(traces({t}), page);
    worker.start();
    // Covers only the first point, (100, 100). The second rectangle, from 110 to 130, covers only
    // (120, 120), so each hit comes from a different end of the same stroke.
    worker.addRect({95, 95, 110, 110});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !worker.getDeletedGraphics().empty(); }));
    t.first->visible = true;  // shown again; a second hit hides it again but records nothing new
    worker.addRect({110, 110, 130, 130});
    // The deleted list is already filled by now, so the second hit can only be seen by the flag
    // turning false again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !t.first->visible; }));
    const auto deleted = worker.getDeletedGraphics();
    // Two hits still leave two entries, the trace first and its label after it, rather than four.
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0], t.first);
    EXPECT_EQ(deleted[1], label);
    EXPECT_FALSE(label->visible);
    EXPECT_TRUE(worker.getBlockGraphic().empty());
    worker.stop();
}

TEST_F(CollisionWorkerTest, QueueNeverMergesNorDropsWhileRunning) {
    // Three strokes along a diagonal path; rectangles arrive faster than passes run.
    auto a = trace("a", {{10, 10}, {12, 12}});
    auto b = trace("b", {{200, 200}, {202, 202}});
    auto c = trace("c", {{370, 370}, {372, 372}});
    // Lies inside the bounding box of the path but the eraser never goes there.
    auto off = trace("off", {{400, 20}, {402, 22}});
    CollisionCalculatorExecutor4Object worker(traces({a, b, c, off}), page);
    worker.start();
    // The eight squares are 30 pixels wide and start 60 apart, from 0 to 420. Square 0 covers
    // stroke a, square 3 (180 to 210) covers b and square 6 (360 to 390) covers c. The stroke near
    // (400, 20) is in none of them, but a box joined from several squares could take it in.
    for (int i = 0; i <= 7; ++i) {
        const double x = i * 60;
        worker.addRect({x, x, x + 30, x + 30});
        // The limit has to hold after each add, although this loop gives the event loop no turn.
        EXPECT_LE(worker.pendingCount(), CollisionCalculatorExecutor4Object::kMaxPendingRects);
    }
    worker.stop();  // the last pass covers whatever was still pending
    EXPECT_FALSE(a.first->visible);
    EXPECT_FALSE(b.first->visible);
    EXPECT_FALSE(c.first->visible);
    EXPECT_TRUE(off.first->visible);
    // None of the strokes has a label, so the three hits give exactly three entries.
    EXPECT_EQ(worker.getDeletedGraphics().size(), 3u);
}

TEST_F(CollisionWorkerTest, StopTestsPendingThenNothingMore) {
    auto a = trace("a", {{10, 10}, {12, 12}});
    auto b = trace("b", {{300, 300}, {302, 302}});
    CollisionCalculatorExecutor4Object worker(traces({a, b}), page);
    worker.start();
    worker.addRect({0, 0, 20, 20});
    // No event loop turn: the rectangle is still pending when the stroke ends.
    EXPECT_EQ(worker.pendingCount(), 1);
    // Stop has to do the pending pass itself, before it returns: the next line reads the flag
    // without waiting.
    worker.stop();
    EXPECT_FALSE(a.first->visible);
    // This rectangle encloses stroke b completely, so only the fact that the worker has stopped
    // can keep the stroke visible.
    worker.addRect({290, 290, 310, 310});
    (void)testsupport::waitUntil([] { return false; }, 50);
    // The wait above polls a condition that is never true, which gives a late pass time to show
    // itself before the check.
    EXPECT_TRUE(b.first->visible);
    EXPECT_EQ(worker.getDeletedGraphics().size(), 1u);
}

TEST_F(CollisionWorkerTest, ListFormNeverHitsTracesAndNoLocalUserHitsNothing) {
    auto t = trace("t", {{50, 50}, {60, 60}});
    // The rectangle added below covers both points of the stroke, but the list form has no points
    // to test, so the trace stays.
    CollisionCalculatorExecutor4Object listWorker(shared({t.first}), page);
    listWorker.start();
    listWorker.addRect({40, 40, 70, 70});
    listWorker.stop();
    EXPECT_TRUE(t.first->visible);

    // From here on there is no local user to own a stroke. The points and the rectangle are the
    // same as above and would hit a stroke of "me" in the trace form, so ownership alone decides.
    GlobalDataManager::instance().currentUserInfo.reset();
    auto anon = trace("anon", {{50, 50}, {60, 60}}, "");
    CollisionCalculatorExecutor4Object worker(traces({anon}), page);
    worker.start();
    worker.addRect({40, 40, 70, 70});
    worker.stop();
    EXPECT_TRUE(anon.first->visible);
}

TEST_F(CollisionWorkerTest, SegmentTestNeedsStrictCrossing) {
    using W = CollisionCalculatorExecutor4Object;
    // The two diagonals cross at (1, 1), which is an inner point of both segments.
    EXPECT_TRUE(W::linesIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    EXPECT_FALSE(W::linesIntersect({0, 0}, {1, 1}, {1, 1}, {2, 0}));  // shared end point only
    EXPECT_FALSE(W::linesIntersect({0, 0}, {2, 0}, {1, 0}, {3, 0}));  // collinear overlap
    // The segment enters through the left side at x = 5. A segment wholly inside crosses no side,
    // so this test cannot find it and the worker also has to test the points, as the "point
    // inside" case above shows.
    EXPECT_TRUE(W::lineIntersectsRect({0, 5}, {20, 5}, {5, 0, 10, 10}));
    EXPECT_FALSE(W::lineIntersectsRect({6, 5}, {8, 5}, {5, 0, 10, 10}));  // wholly inside: no edge crossed
}

// Turns pixels of the 1000 x 1000 drawer into the relative units the graphics store.
QPointF rel(double x, double y) { return {x / 1000, y / 1000}; }

TEST_F(CollisionWorkerTest, EveryShapeKindAnswersWithItsOwnRectangleTest) {
    // Outline-only shapes, each in its own corner of the page; the eraser straddles the outline,
    // or sits in the empty middle of the closed ones (which is no hit for an outline).
    auto line = std::make_shared<FGraphicLine>();
    line->points = {rel(10, 10), rel(90, 10)};
    // The points are assigned directly here, so the transformed copy is set by hand to match them.
    line->transformedPoints = line->points;
    auto arrow = std::make_shared<FGraphicArrowLine>();
    arrow->setPathPoint(0, rel(10, 210));
    arrow->setPathPoint(1, rel(90, 210));
    arrow->setStrokeSize(2);
    arrow->setSolidSingleArrow();
    auto circle = std::make_shared<FGraphicCircle>();
    // The radius comes first, then the centre: 40 pixels around (250, 50). The outline therefore
    // passes through (290, 50), in the middle of the rectangle that has to hit.
    circle->setCircle(40.0 / 1000, 250.0 / 1000, 50.0 / 1000);
    auto capsule = std::make_shared<FGraphicCapsule>();
    capsule->setCapsuleRect(QRectF(rel(210, 210), rel(290, 290)));
    auto triangle = std::make_shared<FGraphicTriangle>();
    triangle->setTrianglePoint(rel(450, 10), rel(490, 90), rel(410, 90));
    auto quad = std::make_shared<FGraphicQuadrilateral>();
    quad->setQuadrilateralPoint(rel(410, 210), rel(490, 210), rel(490, 290), rel(410, 290));
    auto pentagon = std::make_shared<FGraphicPentagon>();
    pentagon->setPentagonPoints(rel(650, 10), rel(690, 40), rel(675, 90), rel(625, 90), rel(610, 40));
    auto hexagon = std::make_shared<FGraphicHexagon>();
    hexagon->setPathPoint(rel(620, 210), rel(680, 210), rel(700, 250), rel(680, 290), rel(620, 290),
                          rel(600, 250));
    // A text box of about 50 x 20 pixels at (810, 10); its box is measured when it is painted.
    auto text = std::make_shared<FGraphicText>();
    text->modify({{"text", "Erase"}, {"fontSize", 0.02}});
    text->setPosition(0.81, 0.01);

    struct Case {
        const char* name;
        FGraphicPtr g;
        DirtyRect rect;
        bool hit;
    };
    // Closed shapes are hit only on their outline, while text is hit anywhere in its box. The line
    // lies at y = 10, so a rectangle from 5 to 15 straddles it and one from 15 to 25 starts 5
    // pixels below it. Several shapes appear in more than one case.
    const Case cases[] = {
        {"line", line, {40, 5, 50, 15}, true},
        {"line, just below", line, {40, 15, 50, 25}, false},
        {"arrow line", arrow, {40, 205, 50, 215}, true},
        {"circle outline", circle, {285, 45, 295, 55}, true},
        {"circle, empty middle", circle, {245, 45, 255, 55}, false},
        {"capsule", capsule, {205, 245, 215, 255}, true},
        {"triangle vertex", triangle, {445, 5, 455, 15}, true},
        {"quadrilateral edge", quad, {485, 245, 495, 255}, true},
        {"quadrilateral, empty middle", quad, {445, 245, 455, 255}, false},
        {"pentagon vertex", pentagon, {645, 5, 655, 15}, true},
        {"hexagon vertex", hexagon, {675, 205, 685, 215}, true},
        {"text corner", text, {805, 5, 815, 15}, true},
        {"text, inside its box", text, {820, 14, 824, 18}, true},
        {"text, below its box", text, {820, 40, 830, 50}, false},
    };
    // Bounds are measured on the paths as last painted.
    QImage canvas(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    // Painting has to come before the first worker runs, as the text has no measured box until
    // then.
    for (const Case& c : cases) c.g->draw(painter);
    painter.end();
    for (const Case& c : cases) {
        c.g->gid = c.name;
        // A shape used by an earlier case may have been hidden by it, so it is shown again before
        // each test.
        c.g->visible = true;
        c.g->userInfo = FUserInfo::create("me", FRoleType::owner, "Me");
        CollisionCalculatorExecutor4Object worker(shared({c.g}), page);
        worker.start();
        worker.addRect(c.rect);
        // No wait is needed, since stop tests the pending rectangle before it returns.
        worker.stop();
        EXPECT_EQ(!c.g->visible, c.hit) << c.name;
        EXPECT_EQ(worker.getDeletedGraphics().size(), c.hit ? 1u : 0u) << c.name;
    }

    // Another user's line under the eraser stays.
    line->visible = true;
    // The rectangle below is the one that hit this line in the first case, so the changed author
    // is the only difference.
    line->userInfo = FUserInfo::create("you", FRoleType::participant, "You");
    CollisionCalculatorExecutor4Object worker(shared({line}), page);
    worker.start();
    worker.addRect({40, 5, 50, 15});
    worker.stop();
    EXPECT_TRUE(line->visible);
}

}  // namespace
