#include "action/f_action_rect_erasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "action/editing_test_support.h"
#include "action/f_action_manager.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_path_rect.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "graphic/f_graphic_round_rect.h"
#include "graphic/f_graphic_trace.h"
#include "message/kiv_drawer_message_type.h"
#include "support/test_support.h"

using namespace editingtest;
using T = KIVDrawerMessageType;

namespace {

class RectErasureTest : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        // The canvas sits at (10, 20) in the window; the eraser gets window positions.
        GlobalDataManager::instance().canvasOffsetX = 10;
        GlobalDataManager::instance().canvasOffsetY = 20;
    }

    // An outlined square of side 40 with its top-left corner at (x, y), drawer pixels.
    std::shared_ptr<FGraphicQuadrilateral> square(const QString& gid, double x, double y,
                                                  const FUserInfoPtr& author = nullptr) {
        auto q = std::make_shared<FGraphicQuadrilateral>();
        q->setStrokeSize(2);
        q->setQuadrilateralPoint(rel(x, y), rel(x + 40, y), rel(x + 40, y + 40), rel(x, y + 40));
        q->gid = gid;
        q->userInfo = author ? author : board->me->clone();
        board->page->graphicManager->addGraphic(q);
        return q;
    }

    // A local stroke through the given drawer-pixel points, painted once (its bound is measured
    // on the painted path).
    std::shared_ptr<FGraphicTrace> stroke(const QString& gid, std::initializer_list<QPointF> px) {
        auto t = std::make_shared<FGraphicTrace>();
        t->gid = gid;
        t->userInfo = board->me->clone();
        t->setPenSize(3);
        QList<PenPoint> list;
        for (const QPointF& p : px) list.append(PenPoint(rel(p.x(), p.y())));
        t->setPointList(list);
        t->setTransformedPointList();
        t->kind = FGraphic::kindFinishedTrace;
        QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        t->draw(painter);
        board->page->graphicManager->addGraphic(t);
        return t;
    }

    std::shared_ptr<FActionRectErasure> erasure() {
        auto e = board->make<FActionRectErasure>(FActionType::action_recterasure, board->me->clone());
        e->setErasureSize(26, 34);
        return e;
    }

    // Runs the drawer steps for the waiting messages of the erasure, in queue order, without
    // giving the event loop a turn: as one run of the painter's consumer.
    std::vector<std::optional<DirtyRect>> drawerRun(const std::shared_ptr<FActionRectErasure>& e) {
        std::vector<std::optional<DirtyRect>> areas;
        for (int id : board->takePosted()) {
            switch (id) {
                case T::recterasure_start:
                    areas.push_back(e->updateStart());
                    break;
                case T::recterasure_doing:
                    areas.push_back(e->updateDoing());
                    break;
                case T::recterasure_end:
                    areas.push_back(e->updateEnd());
                    break;
                case T::receerasure_drawnecreat:
                    areas.push_back(e->updateRectErasure());
                    break;
                case T::recterasure_undo:
                    areas.push_back(e->updateUndo());
                    break;
                case T::recterasure_redo:
                    areas.push_back(e->updateRedo());
                    break;
                default:
                    break;
            }
        }
        return areas;
    }
};

// The visible traces go to the three trace workers by their place among the visible graphics (a
// hidden one is left out), the lines, shapes and texts to the fourth; each worker tests the group
// the erasure made, not a copy of it.
TEST_F(RectErasureTest, TheGroupsAreSpreadOverTheWorkersAndSharedWithThem) {
    square("q", 100, 100);
    stroke("s1", {{10, 10}, {20, 20}});
    stroke("s2", {{30, 30}, {40, 40}})->visible = false;
    stroke("s3", {{50, 50}, {60, 60}});
    stroke("s4", {{70, 70}, {80, 80}});
    auto e = erasure();
    e->start(QPointF(500, 500));
    drawerRun(e);
    ASSERT_TRUE(e->traceGroupA && e->traceGroupB && e->traceGroupC && e->shapeGraphics);
    // Places among the visible: q 0, s1 1, s3 2, s4 3 (mod 3: C, A, B, C).
    EXPECT_EQ(e->traceGroupA->size(), 1u);
    EXPECT_EQ(e->traceGroupB->size(), 1u);
    EXPECT_EQ(e->traceGroupC->size(), 1u);
    EXPECT_EQ(e->traceGroupC->front().first->gid, "s4");
    EXPECT_EQ(e->shapeGraphics->size(), 1u);
    EXPECT_GT(e->traceGroupA.use_count(), 1) << "the worker holds the erasure's group";
    e->end();
    drawerRun(e);
}

TEST_F(RectErasureTest, AQuickClickErasesWhatLiesUnderItWithItsLabelAndUndoRedoSwapThem) {
    auto hit = square("hit", 100, 100);
    auto label = board->label("label", "hit");
    auto away = square("away", 400, 400);
    // Strokes land in the three trace workers by their place among the visible graphics.
    auto strokes = std::vector{stroke("s1", {{95, 95}, {105, 90}}), stroke("s2", {{80, 105}, {120, 105}}),
                               stroke("s3", {{100, 60}, {100, 140}}), stroke("s4", {{300, 300}, {320, 300}})};
    auto e = erasure();
    // Down and up before the painter handles anything: start, end and gathering in one run.
    e->start(QPointF(110, 120));  // canvas (100, 100): the square's corner
    e->end(std::vector<QPointF>{{110, 120}});
    drawerRun(e);
    EXPECT_FALSE(hit->visible);
    EXPECT_FALSE(label->visible);
    EXPECT_TRUE(away->visible);
    EXPECT_FALSE(strokes[0]->visible);  // a point inside
    EXPECT_FALSE(strokes[1]->visible);  // a point inside
    EXPECT_FALSE(strokes[2]->visible);  // only its segment crosses the rectangle
    EXPECT_TRUE(strokes[3]->visible);
    EXPECT_EQ(e->erasedGraphics.size(), 5);
    EXPECT_TRUE(e->erasedGraphics.contains(hit) && e->erasedGraphics.contains(label));
    EXPECT_TRUE(board->inHistory(e));
    EXPECT_EQ(e->traceExecutorA, nullptr);  // dropped after gathering, with what it tested
    EXPECT_EQ(e->traceGroupA, nullptr);

    ASSERT_TRUE(board->page->actionManager->undoAction().success);
    const auto undoArea = drawerRun(e);
    EXPECT_TRUE(hit->visible && label->visible && strokes[2]->visible);
    ASSERT_EQ(undoArea.size(), 1u);
    ASSERT_TRUE(undoArea[0].has_value());
    EXPECT_LE(undoArea[0]->left, hit->getBound().left - 5);
    ASSERT_TRUE(board->page->actionManager->redoAction().success);
    drawerRun(e);
    EXPECT_FALSE(hit->visible || label->visible || strokes[2]->visible);
}

TEST_F(RectErasureTest, ADragErasesOnlyTheLocalUsersGraphicsAlongItsWholePath) {
    auto you = FUserInfo::create("you", FRoleType::participant, "You");
    auto first = square("first", 100, 100);
    auto theirs = square("theirs", 200, 100, you);
    auto last = square("last", 415, 100);  // reached only by the moves just before the end
    auto below = square("below", 200, 300);
    auto e = erasure();
    e->start(QPointF(60, 140));
    drawerRun(e);
    // Moves along y = 100 (canvas) faster than the workers run; the last ones and the end are
    // handled in the same run of the consumer.
    for (double x = 60; x <= 340; x += 20) e->doing(QPointF(x + 10, 120));
    drawerRun(e);
    for (double x = 350; x <= 410; x += 20) e->doing(QPointF(x + 10, 120));
    e->end();
    drawerRun(e);
    EXPECT_FALSE(first->visible);
    EXPECT_TRUE(theirs->visible);
    EXPECT_FALSE(last->visible);
    EXPECT_TRUE(below->visible);
    EXPECT_EQ(e->erasedGraphics, (QList<FGraphicPtr>{first, last}));
    // Every accepted rectangle was kept for the drawn trail until painted.
    EXPECT_FALSE(e->erasedArea->rects.isEmpty());
}

TEST_F(RectErasureTest, NothingBeyondTheEraserEdgeIsHit) {
    // Its corner lies 3 px right of the rectangle at canvas (200, 100): inside the repaint margin.
    auto near = square("near", 216, 100);
    auto e = erasure();
    e->start(QPointF(110, 120));
    drawerRun(e);
    e->doing(QPointF(210, 120));
    const auto area = drawerRun(e);
    e->doing(QPointF(310, 120));
    drawerRun(e);
    e->end();
    drawerRun(e);
    EXPECT_TRUE(near->visible);
    ASSERT_EQ(area.size(), 1u);
    EXPECT_EQ(area[0], DirtyRect(87, 83, 113, 117).grown(5));  // the repaint keeps its margin
}

TEST_F(RectErasureTest, StepThresholdSizeAndNothingHit) {
    auto e = erasure();
    e->setErasureSize(26.7, 34.2);
    // Sizes an int cannot hold keep the last good size.
    for (const auto& [w, h] : {std::pair{1e10, -1e10}, std::pair{std::nan(""), 3e9}}) {
        e->setErasureSize(w, h);
        EXPECT_EQ(e->eraserWidth, 26);
        EXPECT_EQ(e->eraserHeight, 34);
    }
    e->start(QPointF(110, 120));
    EXPECT_EQ(e->eraserRects.back(), DirtyRect(87, 83, 113, 117));
    e->doing(QPointF(114.9, 120));  // 4.9 px: dropped
    EXPECT_EQ(e->eraserPoints.size(), 1);
    e->doing(QPointF(115, 120));  // 5 px: kept
    EXPECT_EQ(e->eraserPoints.size(), 2);
    e->doing(QString("not a point"));
    EXPECT_EQ(e->eraserPoints.size(), 2);
    e->end();
    drawerRun(e);
    // Nothing was erased: not an undo step.
    EXPECT_TRUE(e->erasedGraphics.isEmpty());
    EXPECT_FALSE(board->inHistory(e));
}

TEST_F(RectErasureTest, APeersErasureHidesAndAddsWhatItsRecordNames) {
    auto peer = FUserInfo::create("you", FRoleType::participant, "You", true);
    auto erased = square("erased", 100, 100, peer);
    auto created = std::make_shared<FGraphicLine>();
    created->gid = "created";
    created->userInfo = peer;
    created->points = {rel(500, 500), rel(600, 600)};
    created->transformedPoints = created->points;
    created->setStrokeSize(2);

    auto e = std::make_shared<FActionRectErasure>(board->page);
    e->userInfo = peer;
    board->page->actionManager->addAction(e);
    e->erasedGraphics = {erased};
    e->createdGraphics = {created};
    e->async();
    const auto posted = board->takePosted();
    ASSERT_GE(posted.size(), 2u);
    EXPECT_EQ(posted[0], T::recterasure_end);
    EXPECT_EQ(posted[1], T::receerasure_drawnecreat);
    EXPECT_FALSE(e->updateEnd()->isEmpty());  // no workers: nothing to stop
    const auto area = e->updateRectErasure();
    EXPECT_FALSE(erased->visible);
    EXPECT_TRUE(board->page->graphicManager->drawingList.contains(created));
    ASSERT_TRUE(area.has_value());
    EXPECT_TRUE(board->inHistory(e));

    // A graphic whose bound is the zero rectangle is shown and hidden but adds no area.
    class Boundless : public FGraphic {
    public:
        int getType() const override { return 9; }
        void onDraw(QPainter&) override {}
        DirtyRect getBound() const override { return {}; }
    };
    auto zero = std::make_shared<Boundless>();
    e->erasedGraphics = {zero};
    e->createdGraphics = {};
    zero->visible = false;
    EXPECT_FALSE(e->updateUndo().has_value());
    EXPECT_TRUE(zero->visible);

    e->erasedGraphics = {erased};
    e->createdGraphics = {created};
    const auto undoArea = e->updateUndo();
    EXPECT_TRUE(erased->visible);
    EXPECT_FALSE(created->visible);
    ASSERT_TRUE(undoArea.has_value());
    EXPECT_EQ(*undoArea, created->getBound().united(erased->getBound()).grown(5));
    e->updateRedo();
    EXPECT_FALSE(erased->visible);
    EXPECT_TRUE(created->visible);
}

}  // namespace

namespace {

TEST_F(RectErasureTest, AClickThroughThePaintersOwnDrawerErasesAndUndoes) {
    auto hit = square("hit", 100, 100);
    auto e = erasure();
    e->start(QPointF(110, 120));
    e->end();
    board->drain();
    EXPECT_FALSE(hit->visible);
    EXPECT_TRUE(board->inHistory(e));
    ASSERT_TRUE(board->page->actionManager->undoAction().success);
    board->drain();
    EXPECT_TRUE(hit->visible);
    ASSERT_TRUE(board->page->actionManager->redoAction().success);
    board->drain();
    EXPECT_FALSE(hit->visible);
}

}  // namespace
