/*
 * Follows a pen stroke from pointer down to a finished trace and checks the points, pressures,
 * repaint areas and messages on the way. start, doing and end take the input: they store points in
 * the trace, and doing also queues them in live for the drawer. updateDoing drains that queue into
 * the pen, and updateEnd files the trace as finished and drops live. A peer's stroke, or one from
 * history, can come complete through async instead. The clock is fixed, so label times can be
 * compared exactly.
 */
#include "action/f_action_draw_trace.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "action/action_test_support.h"
#include "action/f_action_app_generator.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_name_label.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "platform/wb_clock.h"

using namespace actiontest;
using T = KIVDrawerMessageType;

namespace {

constexpr qint64 kNow = 1'700'000'000'000;

// Drawer 800 x 450 on a 1600 x 900 board: size ratio 0.5.
class DrawTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::resetBoardModel();
        WbClock::setFixedForTest(kNow);
        board = std::make_unique<Board>(testsupport::BoardBuilder()
                                            .drawerSize(QSize(800, 450))
                                            .boardSize(QSize(1600, 900))
                                            .localAuthor(me));
    }
    void TearDown() override {
        // The labels are cleared while the page still exists, and the board is destroyed before
        // the clock and the global model are reset.
        board->page->graphicManager->clearAllNameLabel();
        board.reset();
        WbClock::resetForTest();
        GlobalDataManager::resetForTest();
    }

    // A pen point at drawer pixel (x, y).
    static PenPoint px(double x, double y, qint64 t, std::optional<double> pressure = 1.0) {
        // Points are fractions of the drawer size, so pixel (400, 225) becomes (0.5, 0.5).
        return PenPoint(QPointF(x / 800.0, y / 450.0), t, pressure);
    }

    // What the pen gesture does at pointer down: the action, then its styled trace on the page.
    FActionDrawTracePtr make(PenType pen = PenType::NORMALPEN, const FUserInfoPtr& author = nullptr) {
        auto action =
            std::dynamic_pointer_cast<FActionDrawTrace>(FActionAppGenerator::generateActionWithUserInfo(
                board->page, FActionType::action_normal_trace, author ? author : me));
        // EXPECT rather than ASSERT, since the ASSERT macros work only in functions that return
        // void.
        EXPECT_TRUE(action);
        auto t = std::make_shared<FGraphicTrace>();
        t->gid = QStringLiteral("tr%1").arg(++made);
        t->userInfo = action->userInfo;
        t->setPen(pen);
        t->setPenColor(Qt::black);
        t->setPenSize(8);  // 4 px wide
        t->setCanvasSize(1600, 900);
        // Set before addGraphic so that the trace is filed in inProgressList, from which updateEnd
        // later moves it to drawingList.
        t->kind = FGraphic::kindInProgress;
        board->page->graphicManager->addGraphic(t);
        action->graphic = t;
        // Empties the queue, so a test sees only the messages of its own stroke.
        board->takePosted();
        return action;
    }

    FUserInfoPtr me = testsupport::author("me", FRoleType::owner);
    // Held by pointer so that SetUp can build it after the global model is reset, and TearDown can
    // destroy it before the next reset.
    std::unique_ptr<Board> board;
    int made = 0;
};

TEST_F(DrawTraceTest, MovesAreKeptAtTwoPixelsAndFifteenMillisecondsFromTheLastKeptOne) {
    struct Case {
        const char* name;
        double dx;
        qint64 time;  // of the second move; the first is at 1000
        bool kept;
    };
    // A move must pass both limits: 2.01 px after 15 ms is kept, 14 ms is too soon and 1.9 px too
    // near, even after 100 ms. A time stamp of zero or less turns off the time limit and leaves
    // only the distance.
    const Case cases[] = {
        {"3 px after 10 ms", 3, 1010, false},       {"3 px, no time stamp", 3, 0, true},
        {"3 px, negative time stamp", 3, -5, true}, {"1.9 px after 100 ms", 1.9, 1100, false},
        {"2.01 px after 15 ms", 2.01, 1015, true},  {"2.01 px after 14 ms", 2.01, 1014, false},
        {"far but too soon", 200, 1001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = make();
        a->start(px(100, 100, 900));
        // The first move is always kept, even on the start point.
        a->doing(px(100, 100, 1000));
        ASSERT_EQ(a->graphic->points.size(), 2);
        a->doing(px(100 + c.dx, 100, c.time));
        EXPECT_EQ(a->graphic->points.size(), c.kept ? 3 : 2);
        ASSERT_TRUE(a->live);
        // The start point is stored in the trace but never pending, so this count is one less than
        // the number of points.
        EXPECT_EQ(a->live->pendingPoints.size(), c.kept ? 2 : 1);
        EXPECT_EQ(a->graphic->transformedPointList().size(), static_cast<size_t>(a->graphic->points.size()));
        // One drawing message stands for every kept point not drawn yet.
        EXPECT_EQ(board->takePosted(), (std::vector<int>{T::drawtrace_start, T::drawtrace_drawing}));
    }
}

TEST_F(DrawTraceTest, FountainPressureFollowsSpeedWithinBounds) {
    struct Case {
        const char* name;
        double firstPressure;
        PenPoint move;
        double want;
    };
    // The first move is at (100, 100), 1000 ms.
    const Case cases[] = {
        {"30 px in 15 ms", 0.5, px(130, 100, 1015), 0.42},
        {"15 px in 15 ms", 0.5, px(115, 100, 1015), 0.57},
        {"fast: clamped at 0.25", 0.5, px(400, 100, 1015), 0.25},
        {"slow: clamped at 0.8, even from 1.0", 1.0, px(103, 100, 2000), 0.8},
        {"no time stamp: its own pressure", 0.5, px(130, 100, 0, 0.9), 0.9},
        {"short and before: the last pressure", 0.5, px(102.2, 100, -10, 0.9), 0.5},
        {"negative time stamp: slower reads as a raise", 0.5, px(103, 100, -25, 0.9),
         0.5 - (3 * 1.5 / -1025.0 - 2.2) * 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = make(PenType::FOUNTAINPEN_WITHSPEED);
        a->start(px(50, 100, 990));
        // The first move sets the pressure the next one is computed from; the 1.0 given to the
        // start point plays no part.
        a->doing(px(100, 100, 1000, c.firstPressure));
        a->doing(c.move);
        ASSERT_EQ(a->graphic->points.size(), 3);
        ASSERT_TRUE(a->graphic->points.last().pressure.has_value());
        EXPECT_NEAR(*a->graphic->points.last().pressure, c.want, 1e-12);
        // The computed pressure is also kept as the last one, so a further move builds on it and
        // not on what the pen reported.
        EXPECT_NEAR(*a->live->lastPenPoint->pressure, c.want, 1e-12);
    }

    // The bezier pen keeps the first move's pressure for the whole stroke.
    auto b = make(PenType::NORMALPEN);
    b->start(px(50, 100, 990));
    b->doing(px(100, 100, 1000, 0.3));
    b->doing(px(130, 100, 1015, 0.9));
    b->doing(px(400, 100, 1030, 1.0));
    // Begins at 1 because the start point came before the first move and was given its own
    // pressure.
    for (qsizetype i = 1; i < b->graphic->points.size(); ++i) {
        EXPECT_DOUBLE_EQ(*b->graphic->points[i].pressure, 0.3) << i;
    }
}

TEST_F(DrawTraceTest, DrawerStepDrainsPendingPointsIntoThePen) {
    auto a = make();
    EXPECT_FALSE(a->updateDoing().has_value());
    a->start(px(100, 100, 1000));
    a->doing(px(120, 100, 1020));
    a->doing(px(120, 120, 1040));
    a->doing(px(140, 120, 1060));
    ASSERT_TRUE(a->live);
    ASSERT_EQ(a->live->pendingPoints.size(), 3);
    // Segments: (100,100)-(110,100); cubic (110,100)-(120,110); cubic (120,110)-(130,120), each
    // widened by basePenSize 8, then the union by 5.
    const auto r = a->updateDoing();
    ASSERT_TRUE(r.has_value());
    // This gives 87, 87, 143, 133. The curve ends at 130, the midpoint of the last two points, so
    // the stretch up to (140, 120) is not painted yet.
    EXPECT_EQ(*r, DirtyRect(100 - 8 - 5, 100 - 8 - 5, 130 + 8 + 5, 120 + 8 + 5));
    EXPECT_TRUE(a->live->pendingPoints.isEmpty());
    // With nothing pending there is no area to repaint, even in the middle of a stroke.
    EXPECT_FALSE(a->updateDoing().has_value());

    // The fountain pen answers each point's nib while drawing.
    auto f = make(PenType::FOUNTAINPEN_WITHSPEED);
    f->start(px(100, 100, 1000));
    f->doing(px(200, 100, 1020, std::nullopt));
    const auto nib = f->updateDoing();
    ASSERT_TRUE(nib.has_value());
    // Without a pressure the nib has its full half width of 2 px, so the left edge is 200 - 2 - 5
    // = 193 and the top 93.
    EXPECT_NEAR(nib->left, 200 - 2 - 5, 1e-9);  // h = 4 / 2
    EXPECT_NEAR(nib->top, 100 - 2 - 5, 1e-9);
}

TEST_F(DrawTraceTest, StrokeLifecyclePostsItsMessagesInOrder) {
    auto a = make();
    a->start(px(100, 100, 1000));
    EXPECT_EQ(board->takePosted(), std::vector<int>{T::drawtrace_start});
    EXPECT_TRUE(a->graphic->inProgress);
    // A local author's label exists from the start, hidden: it holds the author's label slot.
    ASSERT_TRUE(a->nameLabel);
    EXPECT_FALSE(a->nameLabel->visible);
    EXPECT_EQ(a->nameLabel->targetGid, a->graphic->gid);
    EXPECT_TRUE(board->page->graphicManager->nameLabels.contains(a->nameLabel));

    a->doing(px(120, 100, 1020));
    a->doing(px(140, 100, 1040));
    // Read directly because takePosted gives only ids, while the data and the remote flag of the
    // message are checked here.
    auto& queue = board->painter.messageQueue->queue;
    ASSERT_EQ(queue.size(), 1u);
    auto drawing = std::dynamic_pointer_cast<KIVDrawerDrawTraceMsg>(queue.front());
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->messageType, T::drawtrace_drawing);
    EXPECT_EQ(drawing->getData().size(), 1u);
    EXPECT_FALSE(drawing->isRemote);
    board->takePosted();
    ASSERT_TRUE(a->updateDoing().has_value());
    EXPECT_TRUE(a->graphic->pen);  // the live pen exists while the stroke is drawn

    // Only 10 ms after the last kept move, so doing would drop this point as too soon. end takes
    // it regardless of the time limit, or the stroke would stop short of where the pointer was
    // lifted.
    a->end(px(150, 104, 1050));
    EXPECT_EQ(board->takePosted(),
              (std::vector<int>{T::drawtrace_end, T::drawtrace_namelabel_add, T::update_clear_item_status,
                                T::update_undo_redo_item_status, T::send_remote_action}));
    EXPECT_FALSE(a->graphic->inProgress);
    EXPECT_TRUE(a->nameLabel->visible);
    EXPECT_EQ(a->nameLabel->ts, kNow);
    // The pointer-up point is kept with the stroke.
    ASSERT_EQ(a->graphic->points.size(), 4);
    EXPECT_EQ(a->graphic->points.last().point, px(150, 104, 0).point);
    EXPECT_EQ(a->graphic->transformedPoint(3), a->graphic->points.last().point);

    // The drawer's end step files it as a finished trace.
    FGraphicManager& m = *board->page->graphicManager;
    // end has already run, yet the trace is still filed as in progress: only the drawer's
    // updateEnd moves it.
    ASSERT_TRUE(m.inProgressList.contains(a->graphic));
    const auto ended = a->updateEnd();
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(*ended, a->graphic->getBound().grown(5));
    EXPECT_GE(ended->right, 150);
    EXPECT_EQ(a->graphic->kind, FGraphic::kindFinishedTrace);
    EXPECT_FALSE(m.inProgressList.contains(a->graphic));
    EXPECT_TRUE(m.drawingList.contains(a->graphic));
    // A finished stroke keeps neither the input of its drawing nor a live pen.
    EXPECT_FALSE(a->live);
    EXPECT_FALSE(a->graphic->pen);

    // Undo and invalidate only hide; the trace stays filed.
    const DirtyRect area = a->graphic->getBound().grown(5);
    a->undo();
    EXPECT_EQ(board->takePosted(), (std::vector<int>{T::drawtrace_undo, T::update_clear_item_status,
                                                     T::update_undo_redo_item_status}));
    EXPECT_EQ(a->updateUndo(), area);
    EXPECT_FALSE(a->graphic->visible);
    a->redo();
    EXPECT_EQ(board->takePosted(), (std::vector<int>{T::drawtrace_redo, T::update_clear_item_status,
                                                     T::update_undo_redo_item_status}));
    EXPECT_EQ(a->state, FAction::kStateRedone);
    EXPECT_EQ(a->updateRedo(), area);
    EXPECT_TRUE(a->graphic->visible);
    a->invalidate();
    // Invalidate posts no trace message, only the two status updates, so the hiding comes from
    // calling updateInvalidate.
    EXPECT_EQ(board->takePosted(),
              (std::vector<int>{T::update_clear_item_status, T::update_undo_redo_item_status}));
    EXPECT_EQ(a->updateInvalidate(), area);
    EXPECT_FALSE(a->graphic->visible);
    EXPECT_TRUE(m.drawingList.contains(a->graphic));

    // Both the stored and the transformed points go, so after release the stroke can no longer be
    // drawn from them.
    a->release();
    EXPECT_TRUE(a->graphic->points.isEmpty());
    EXPECT_TRUE(a->graphic->transformedPointList().empty());
}

TEST_F(DrawTraceTest, TailToThePointerUpPointSurvivesARepaint) {
    auto a = make();
    a->start(px(20, 50.5, 1000));
    a->doing(px(60, 50.5, 1020));
    a->doing(px(100, 50.5, 1025));  // dropped: too soon
    a->end(px(150, 50.5, 1030));
    // Pending points are drained first, because updateEnd drops the live input that holds them.
    a->updateDoing();
    a->updateEnd();
    // The repaint replays the stored points: the tail is there, as drawn live.
    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The painter has its own block so that painting has ended before the pixels are read.
        QPainter p(&img);
        a->graphic->draw(p);
    }
    // At y = 50.5 a 4 px line covers 48.5 to 52.5, so row 50 is opaque and row 56 stays clear. x =
    // 40 lies before the last kept move at 60, and x = 140 on the tail that end added.
    EXPECT_EQ(qAlpha(img.pixel(40, 50)), 255);
    EXPECT_EQ(qAlpha(img.pixel(140, 50)), 255);
    EXPECT_EQ(qAlpha(img.pixel(140, 56)), 0);

    // Ending on the last kept point adds nothing.
    auto b = make();
    b->start(px(20, 50, 1000));
    b->doing(px(60, 50, 1020));
    b->end(px(60, 50, 1030));
    EXPECT_EQ(b->graphic->points.size(), 2);
    // Ending without a point keeps what was drawn.
    auto c = make();
    c->start(px(20, 50, 1000));
    c->doing(px(60, 50, 1020));
    c->end();
    EXPECT_EQ(c->graphic->points.size(), 2);
    c->updateDoing();
    EXPECT_TRUE(c->updateEnd().has_value());
}

TEST_F(DrawTraceTest, PeerStrokeArrivesFinishedWithItsLabelShown) {
    auto peer = testsupport::author("peer");
    peer->isRemoteMode = true;
    auto a = make(PenType::NORMALPEN, peer);
    // async takes no points, so the trace is filled beforehand; the transformed list is built from
    // the point list and has to come second.
    a->graphic->setPointList({px(100, 100, 0), px(200, 150, 0)});
    a->graphic->setTransformedPointList();
    a->graphic->setNameLabelStartPointF(0.5, 0.5);
    a->async();
    // Compared with a local end, the label message, the undo and redo status and the send are
    // absent: a peer's stroke is not sent out again.
    EXPECT_EQ(board->takePosted(), (std::vector<int>{T::drawtrace_end, T::update_clear_item_status}));
    EXPECT_FALSE(a->graphic->inProgress);
    ASSERT_TRUE(a->nameLabel);
    EXPECT_TRUE(a->nameLabel->visible);
    EXPECT_EQ(a->nameLabel->targetGid, a->graphic->gid);
    // The label point (0.5, 0.5) on the 800 x 450 drawer is pixel (400, 225).
    EXPECT_EQ(a->nameLabel->anchor, QPointF(400, 225));

    // A peer's live messages carry the remote flag; its end shows no local label.
    auto b = make(PenType::NORMALPEN, peer);
    b->start(px(10, 10, 1000));
    auto& queue = board->painter.messageQueue->queue;
    ASSERT_FALSE(queue.empty());
    EXPECT_TRUE(queue.front()->isRemote);
    EXPECT_FALSE(b->nameLabel);
    board->takePosted();
    b->end(px(30, 10, 1020));
    EXPECT_EQ(board->takePosted().front(), T::drawtrace_end);

    // A local author's history stroke gets no label.
    auto mine = make();
    mine->async();
    EXPECT_FALSE(mine->nameLabel);
}

TEST_F(DrawTraceTest, MissingTraceWrongArgumentsAndOffScreenPagesAreHarmless) {
    // Built without make, so it has no trace. The calls that return nothing are checked simply by
    // not crashing.
    auto a = std::make_shared<FActionDrawTrace>(board->page);
    a->userInfo = me;
    a->start(px(10, 10, 1000));
    a->doing(px(30, 10, 1020));
    a->end(px(40, 10, 1040));
    a->async();
    EXPECT_FALSE(a->updateDoing().has_value());
    EXPECT_FALSE(a->updateEnd().has_value());
    EXPECT_FALSE(a->updateUndo().has_value());
    EXPECT_FALSE(a->updateRedo().has_value());
    EXPECT_FALSE(a->updateInvalidate().has_value());
    a->release();

    auto b = make();
    // Neither a string nor a bare QPointF is a PenPoint, so both calls are ignored and the state
    // stays at started.
    b->start(QStringLiteral("not a point"));
    b->doing(QPointF(0.1, 0.1));
    EXPECT_TRUE(board->takePosted().empty());
    EXPECT_TRUE(b->graphic->points.isEmpty());
    EXPECT_EQ(b->state, FAction::kStateStarted);

    // A page that is not on screen gets no trace message at all.
    auto c = make();
    board->page->painter = nullptr;
    c->start(px(10, 10, 1000));
    c->doing(px(30, 10, 1020));
    EXPECT_TRUE(board->takePosted().empty());
    // Without a painter the points are still recorded; only the messages are left out.
    EXPECT_EQ(c->graphic->points.size(), 2);
    // Put back before TearDown clears the labels of this page.
    board->page->painter = &board->painter;
}

TEST_F(DrawTraceTest, FactoryMakesItForCode56AndFilesItByAuthor) {
    // The bare code 56 gives the same class that make gets through action_normal_trace.
    auto a = FActionAppGenerator::generateActionWithUserInfo(board->page, 56, me);
    ASSERT_TRUE(std::dynamic_pointer_cast<FActionDrawTrace>(a));
    EXPECT_EQ(a->getType(), FActionType::action_drawtrace);
    EXPECT_TRUE(a->sendToRemote);
    bool filed = false;
    for (const auto& x : board->page->actionManager->getActions()) filed = filed || x == a;
    EXPECT_TRUE(filed);
}

}  // namespace
