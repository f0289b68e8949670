#include "action/shape_drawing_action.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "action/action_test_support.h"
#include "action/f_action_app_generator.h"
#include "action/f_action_draw_circle.h"
#include "action/f_action_draw_triangle.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_arrow_line.h"
#include "graphic/f_graphic_capsule.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "graphic/polygon_graphic.h"
#include "message/kiv_drawer_message_type.h"
#include "platform/wb_clock.h"
#include "platform/wb_matrix.h"

using namespace actiontest;
using T = KIVDrawerMessageType;

namespace {

using Ids = ShapeDrawingAction::MessageIds;

// One dragged shape kind: its codes, its messages and one drag with the geometry it must give
// on a 1600 x 900 drawer (see geometryOf for what the numbers mean per graphic kind).
struct Member {
    const char* name;
    int code;
    int graphicType;
    Ids ids;
    QPointF start, end;
    std::vector<QPointF> want;
};

const std::vector<Member>& members() {
    static const std::vector<Member> table = {
        {"line",
         FActionType::action_drawline,
         FGraphicType::typeLine,
         {75, 76, 77, 78, 79, 80, 304},
         {0.1, 0.2},
         {0.3, 0.4},
         {{0.1, 0.2}, {0.3, 0.4}}},
        {"arrow line",
         FActionType::action_drawarrowline,
         FGraphicType::typeArrowLine,
         {87, 88, 89, 90, 91, 92, 305},
         {0.3, 0.4},
         {0.1, 0.2},
         {{0.3, 0.4}, {0.1, 0.2}}},
        // Centre, then (radius, 0): the drag is a diameter, the radius relative to the 900 px side.
        {"circle",
         FActionType::action_drawcircle,
         FGraphicType::typeCircle,
         {93, 94, 95, 96, 97, 98, 311},
         {0.1, 0.5},
         {0.4, 0.5},
         {{0.25, 0.5}, {240.0 / 900.0, 0}}},
        // Top-left and bottom-right of the spanned rectangle, dragged up and left.
        {"capsule",
         FActionType::action_drawcapsulerect,
         FGraphicType::typeCapsuleRect,
         {332, 328, 329, 333, 331, 330, 334},
         {0.5, 0.6},
         {0.2, 0.3},
         {{0.2, 0.3}, {0.5, 0.6}}},
        {"triangle",
         FActionType::action_drawequilateraltriangle,
         FGraphicType::typeTriangle,
         {123, 124, 125, 126, 127, 128, 312},
         {0.5, 0.2},
         {0.6, 0.4},
         {{0.5, 0.2}, {0.6, 0.4}, {0.4, 0.4}}},
        {"square",
         FActionType::action_drawrect,
         FGraphicType::typeQuadrilateral,
         {105, 106, 107, 108, 109, 110, 313},
         {0.5, 0.5},
         {0.4, 0.45},
         {{0.4, 0.32222}, {0.5, 0.32222}, {0.5, 0.5}, {0.4, 0.5}}},
        {"parallelogram",
         FActionType::action_drawparallelogram,
         FGraphicType::typeQuadrilateral,
         {141, 142, 143, 144, 145, 146, 336},
         {0.2, 0.2},
         {0.4, 0.3},
         {{0.2, 0.2}, {0.16, 0.3}, {0.4, 0.3}, {0.44, 0.2}}},
        {"rhombus",
         FActionType::action_drawrhombus,
         FGraphicType::typeQuadrilateral,
         {325, 321, 322, 326, 324, 323, 327},
         {0.5, 0.2},
         {0.4, 0.4},
         {{0.5, 0.2}, {0.6, 0.3}, {0.5, 0.4}, {0.4, 0.3}}},
        {"pentagon",
         FActionType::action_drawpentagon,
         FGraphicType::typePentagon,
         {314, 315, 316, 317, 318, 319, 320},
         {0.5, 0.2},
         {0.5 - 100.0 / 1600.0, 0.2},
         {{0.5, 0.2}, {0.5367, 0.2475}, {0.5227, 0.3242}, {0.4773, 0.3242}, {0.4633, 0.2475}}},
        {"hexagon",
         FActionType::action_drawequilateralhexagon,
         FGraphicType::typeHexagon,
         {129, 130, 131, 132, 133, 134, 335},
         {0.2, 0.5},
         {0.25, 0.2},
         {{0.2, 0.5}, {0.25, 0.5}, {0.275, 0.4567}, {0.25, 0.4134}, {0.2, 0.4134}, {0.175, 0.4567}}},
    };
    return table;
}

// The geometry of a shape graphic in the form the table gives it; `transformed` reads the copy
// that transformEnd bakes for the hit tests.
std::vector<QPointF> geometryOf(const FGraphicPtr& g, bool transformed = false) {
    if (auto s = std::dynamic_pointer_cast<SegmentGraphic>(g)) {
        const auto& p = transformed ? s->transformedPoints : s->points;
        return {p[0], p[1]};
    }
    if (auto c = std::dynamic_pointer_cast<FGraphicCircle>(g)) {
        if (transformed) return {{c->transformedCenterX, c->transformedCenterY}, {c->transformedRadius, 0}};
        return {c->getCenter(), {c->radius, 0}};
    }
    if (auto c = std::dynamic_pointer_cast<FGraphicCapsule>(g)) {
        const QRectF r = transformed ? c->transformedRect : c->rect;
        return {r.topLeft(), r.bottomRight()};
    }
    if (auto p = std::dynamic_pointer_cast<PolygonGraphic>(g))
        return transformed ? p->transformedPoints : p->points;
    return {};
}

void expectGeometry(const FGraphicPtr& g, const std::vector<QPointF>& want) {
    const auto got = geometryOf(g);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), 1e-4) << "point " << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), 1e-4) << "point " << i;
    }
}

bool covers(const DirtyRect& outer, const DirtyRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

FShapeDragPoints at(QPointF start, QPointF end) { return {{"start", start}, {"end", end}}; }
FShapeDragPoints endAt(QPointF end) { return {{"end", end}}; }

class DrawShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::resetBoardModel();
        GlobalDataManager::instance().isInfinity = false;
        board = std::make_unique<Board>(testsupport::BoardBuilder()
                                            .drawerSize(QSize(1600, 900))
                                            .boardSize(QSize(1600, 900))
                                            .localAuthor(me));
    }
    void TearDown() override {
        board.reset();
        GlobalDataManager::resetForTest();
        WbClock::resetForTest();
    }

    // Moves the pinned clock past the name-label throttle, so each new shape may get a label.
    qint64 later() {
        now += 10000;
        WbClock::setFixedForTest(now);
        return now;
    }

    // What a shape gesture does at pointer down: the action, then its styled graphic on the page.
    std::shared_ptr<ShapeDrawingAction> make(const Member& m, const FUserInfoPtr& author = nullptr) {
        later();
        auto action = std::dynamic_pointer_cast<ShapeDrawingAction>(
            FActionAppGenerator::generateActionWithUserInfo(board->page, m.code, author ? author : me));
        EXPECT_TRUE(action) << m.name;
        if (!action) return nullptr;
        auto g = FGraphicAppGenerator::generateGraphic(m.graphicType);
        EXPECT_TRUE(g) << m.name;
        g->gid = QStringLiteral("g_%1_%2").arg(m.code).arg(now);
        g->userInfo = action->userInfo;
        if (auto s = std::dynamic_pointer_cast<SegmentGraphic>(g)) {
            if (auto line = std::dynamic_pointer_cast<FGraphicLine>(g)) line->setStrokeSize(2);
            if (auto arrow = std::dynamic_pointer_cast<FGraphicArrowLine>(g)) {
                arrow->setStrokeSize(2);
                arrow->lineType = LineType::SOLID_SINGLE;
            }
        } else if (auto closed = std::dynamic_pointer_cast<ClosedShapeGraphic>(g)) {
            closed->setStrokeSize(2);
        }
        board->page->graphicManager->addGraphic(g);
        action->graphic = g;
        return action;
    }

    [[nodiscard]] bool inHistory(const FActionPtr& action) const {
        for (const auto& a : board->page->actionManager->getActions()) {
            if (a == action) return true;
        }
        return false;
    }
    [[nodiscard]] bool onPage(const FGraphicPtr& g) const {
        return board->page->graphicManager->drawingList.contains(g);
    }

    static QImage render(FGraphic& g) {
        QImage img(800, 600, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        g.draw(p);
        return img;
    }

    qint64 now = 1'700'000'000'000;
    FUserInfoPtr me = testsupport::author("me", FRoleType::owner);
    std::unique_ptr<Board> board;
};

TEST_F(DrawShapeTest, EachKindDrawsUndoesAndRedoesThroughItsOwnMessages) {
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        auto a = make(m);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->getType(), m.code);
        board->takePosted();

        // Down: start and end at the pointer; the live shape is marked as being drawn and the
        // author's label shows at the start point.
        const qint64 down = now;
        a->start(at(m.start, m.start));
        EXPECT_EQ(board->takePosted(), std::vector<int>{m.ids.start});
        EXPECT_TRUE(a->graphic->inProgress);
        ASSERT_TRUE(a->updateStart().has_value());
        ASSERT_TRUE(a->nameLabel);
        EXPECT_TRUE(a->nameLabel->visible);
        EXPECT_EQ(a->nameLabel->ts, down);
        EXPECT_EQ(a->nameLabel->targetGid, a->graphic->gid);
        EXPECT_EQ(a->nameLabel->name, me->nickName);
        EXPECT_EQ(a->nameLabel->anchor, QPointF(m.start.x() * 1600, m.start.y() * 900));
        EXPECT_TRUE(board->page->graphicManager->nameLabels.contains(a->nameLabel));

        // A move only records the point; the drawer's step applies it.
        a->doing(endAt(m.end));
        EXPECT_EQ(board->takePosted(), std::vector<int>{m.ids.doing});
        const DirtyRect before = a->graphic->getBound();
        const auto area = a->updateDoing();
        expectGeometry(a->graphic, m.want);
        ASSERT_TRUE(area.has_value());
        EXPECT_TRUE(covers(*area, before));
        EXPECT_TRUE(covers(*area, a->graphic->getBound()));

        // Up: the end message, the label message, then the history's messages.
        const qint64 up = later();
        a->end();
        EXPECT_FALSE(a->graphic->inProgress);
        EXPECT_EQ(board->takePosted(),
                  (std::vector<int>{m.ids.end, m.ids.nameLabel, T::update_clear_item_status,
                                    T::update_undo_redo_item_status, T::send_remote_action}));
        EXPECT_EQ(a->state, FAction::kStateEnded);
        EXPECT_EQ(a->nameLabel->ts, up);
        expectGeometry(a->graphic, m.want);  // the end step keeps the last drawn shape
        const auto endArea = a->updateEnd();
        ASSERT_TRUE(endArea.has_value());

        ASSERT_TRUE(board->page->actionManager->undoAction().success);
        EXPECT_EQ(board->takePosted(), (std::vector<int>{m.ids.undo, T::update_clear_item_status,
                                                         T::update_undo_redo_item_status}));
        EXPECT_EQ(a->updateUndo(), endArea);
        EXPECT_FALSE(a->graphic->visible);
        EXPECT_TRUE(onPage(a->graphic));     // hidden, not removed
        EXPECT_TRUE(a->nameLabel->visible);  // undo leaves the label to its checker

        ASSERT_TRUE(board->page->actionManager->redoAction().success);
        EXPECT_EQ(board->takePosted(), (std::vector<int>{m.ids.redo, T::update_clear_item_status,
                                                         T::update_undo_redo_item_status}));
        EXPECT_EQ(a->updateRedo(), endArea);
        EXPECT_TRUE(a->graphic->visible);
        EXPECT_EQ(a->state, FAction::kStateRedone);
    }
}

// A page that is not on screen has no painter: its messages go nowhere, but the drag must still
// build the shape, its label and its history entry, or the page would come back without it.
TEST_F(DrawShapeTest, APageWithoutPainterStillGetsTheWholeShape) {
    board->page->painter = nullptr;
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        auto a = make(m);
        ASSERT_TRUE(a);
        a->start(at(m.start, m.start));
        EXPECT_TRUE(a->graphic->inProgress);
        a->doing(endAt(m.end));
        ASSERT_TRUE(a->updateDoing().has_value());
        expectGeometry(a->graphic, m.want);
        const qint64 up = later();
        a->end();
        EXPECT_FALSE(a->graphic->inProgress);
        EXPECT_EQ(a->state, FAction::kStateEnded);
        EXPECT_TRUE(inHistory(a));
        ASSERT_TRUE(a->nameLabel);
        EXPECT_TRUE(a->nameLabel->visible);
        EXPECT_EQ(a->nameLabel->ts, up);
        EXPECT_TRUE(onPage(a->graphic));
    }
    board->page->painter = &board->painter;
    EXPECT_TRUE(board->takePosted().empty());
}

TEST_F(DrawShapeTest, MessagesCarryTheActionAndTheAuthorsRemoteFlag) {
    const Member& circleMember = members()[2];
    auto a = make(circleMember);
    a->start(at(circleMember.start, circleMember.start));
    auto& queue = board->painter.messageQueue->queue;
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front()->getAction(), a);
    EXPECT_FALSE(queue.front()->isRemote);
    EXPECT_EQ(KIVDrawerMessageType::nameOf(queue.front()->messageType), QStringLiteral("drawcircle_start"));
    board->takePosted();

    // Moves between two drawer passes collapse into the waiting doing message.
    a->doing(endAt({0.2, 0.5}));
    a->doing(endAt({0.4, 0.5}));
    EXPECT_EQ(board->takePosted(), std::vector<int>{circleMember.ids.doing});

    auto peer = testsupport::author("peer");
    peer->isRemoteMode = true;
    auto remote = make(members()[5], peer);
    remote->start(at({0.1, 0.1}, {0.1, 0.1}));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_TRUE(queue.front()->isRemote);
    EXPECT_EQ(KIVDrawerMessageType::nameOf(queue.front()->messageType), QStringLiteral("drawrect_start"));
}

TEST_F(DrawShapeTest, InputThatIsNotACompleteMapChangesNothing) {
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        auto a = make(m);
        board->takePosted();
        const auto untouched = geometryOf(a->graphic);
        a->start(FShapeDragPoints{{"start", m.start}});
        a->start(m.start);                           // a bare point is not a map
        a->start(at(m.start, {std::nan(""), 0.5}));  // e.g. a position divided by a zero-sized drawer
        EXPECT_TRUE(board->takePosted().empty());
        EXPECT_FALSE(a->graphic->inProgress);
        EXPECT_EQ(geometryOf(a->graphic), untouched);

        a->start(at(m.start, m.start));
        const auto afterStart = geometryOf(a->graphic);
        board->takePosted();
        a->doing(FShapeDragPoints{});  // neither key: only the doing message
        EXPECT_EQ(board->takePosted(), std::vector<int>{m.ids.doing});
        a->doing(QPointF(0.9, 0.9));
        EXPECT_TRUE(board->takePosted().empty());
        a->doing(endAt({0.5, std::numeric_limits<double>::infinity()}));
        board->takePosted();
        a->updateDoing();
        EXPECT_EQ(geometryOf(a->graphic), afterStart);
    }
}

TEST_F(DrawShapeTest, InvalidateRemovesTheActionAndItsGraphicFromThePage) {
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        auto a = make(m);
        a->start(at(m.start, m.start));
        ASSERT_TRUE(inHistory(a));
        ASSERT_TRUE(onPage(a->graphic));
        const auto label = a->nameLabel;
        ASSERT_TRUE(label);
        board->takePosted();

        // A zero-length drag is what the gesture cancels at pointer up.
        a->invalidate();
        EXPECT_EQ(a->state, FAction::kStateInvalidated);
        EXPECT_FALSE(a->graphic->inProgress);
        EXPECT_EQ(board->takePosted(), (std::vector<int>{m.ids.invalidate, T::update_clear_item_status,
                                                         T::update_undo_redo_item_status}));
        EXPECT_FALSE(inHistory(a));
        EXPECT_FALSE(onPage(a->graphic));
        EXPECT_FALSE(board->page->graphicManager->gidSet.contains(a->graphic->gid));
        EXPECT_FALSE(onPage(label));
        EXPECT_FALSE(board->page->graphicManager->nameLabels.contains(label));
        EXPECT_FALSE(label->visible);
        // The drawer hides what it repaints; a cancelled action accepts no further steps.
        EXPECT_TRUE(a->updateInvalidate().has_value() == (m.code == FActionType::action_drawcircle));
        a->end();
        EXPECT_TRUE(board->takePosted().empty());
    }
    // Without a graphic nothing is taken away.
    auto bare = std::dynamic_pointer_cast<ShapeDrawingAction>(
        FActionAppGenerator::generateActionWithUserInfo(board->page, FActionType::action_drawline, me));
    bare->invalidate();
    EXPECT_TRUE(inHistory(bare));
    EXPECT_FALSE(bare->updateDoing().has_value());
    EXPECT_FALSE(bare->updateUndo().has_value());
}

TEST_F(DrawShapeTest, PendingInputIsAppliedBeforeTheSizeTestOfAQuickDrag) {
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        auto a = make(m);
        a->start(at(m.start, m.start));
        a->updateStart();
        const DirtyRect tiny = a->graphic->getBound();
        // Down, one far move and up before the drawer ran: the size test must see the far point.
        a->doing(endAt(m.end));
        a->applyPendingInput();
        expectGeometry(a->graphic, m.want);
        // The doing step still waiting finds the same points and repaints the older extent too.
        const auto area = a->updateDoing();
        expectGeometry(a->graphic, m.want);
        ASSERT_TRUE(area.has_value());
        EXPECT_TRUE(covers(*area, tiny));
        a->end();
        EXPECT_TRUE(inHistory(a));
    }
}

TEST_F(DrawShapeTest, ShrinkingRepaintsTheLargerShapeAsLastDrawn) {
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        auto a = make(m);
        a->start(at(m.start, m.start));
        a->doing(endAt(m.end));
        a->updateDoing();
        (void)render(*a->graphic);  // some kinds rebuild their path only when painted
        const DirtyRect large = a->graphic->getBound();
        a->doing(endAt(m.start + 0.1 * (m.end - m.start)));
        const auto area = a->updateDoing();
        ASSERT_TRUE(area.has_value());
        EXPECT_TRUE(covers(*area, large));
    }
}

TEST_F(DrawShapeTest, AZeroSizedDrawerNeverDividesByZero) {
    auto& g = GlobalDataManager::instance();
    g.setDrawerWidth(0);
    g.setDrawerHeight(0);
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        auto a = make(m);
        const auto before = geometryOf(a->graphic);
        a->start(at(m.start, m.start));
        a->doing(endAt(m.end));
        a->applyPendingInput();
        (void)a->updateDoing();
        (void)render(*a->graphic);
        for (const QPointF& p : geometryOf(a->graphic)) {
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        }
        // The shapes measured in pixels keep their geometry until the drawer has an area.
        if (m.code == FActionType::action_drawcircle || m.code == FActionType::action_drawrect ||
            m.code == FActionType::action_drawpentagon) {
            EXPECT_EQ(geometryOf(a->graphic), before);
        }
    }
}

TEST_F(DrawShapeTest, APeersShapeArrivesFinishedThroughAsync) {
    auto peer = testsupport::author("peer");
    peer->isRemoteMode = true;
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        auto a = make(m, peer);
        a->graphic->inProgress = true;
        a->graphic->setNameLabelStartPointF(0.3, 0.6);
        board->takePosted();
        later();
        a->async();
        EXPECT_FALSE(a->graphic->inProgress);
        // Only the end message: its drawer paints the peer's label together with the shape.
        EXPECT_EQ(board->takePosted(), (std::vector<int>{m.ids.end, T::update_clear_item_status}));
        ASSERT_TRUE(a->nameLabel);
        EXPECT_TRUE(a->nameLabel->visible);
        EXPECT_EQ(a->nameLabel->targetGid, a->graphic->gid);
        EXPECT_EQ(a->nameLabel->anchor, QPointF(0.3 * 1600, 0.6 * 900));
        EXPECT_EQ(a->nameLabel->name, peer->nickName);
        EXPECT_EQ(a->nameLabel->ts, now);  // made on arrival, not refreshed by an end of its own
    }
}

TEST_F(DrawShapeTest, NoLabelForAReplayedAuthorOrWithinTheThrottle) {
    const Member& m = members()[0];
    auto first = make(m);
    first->start(at(m.start, m.start));
    ASSERT_TRUE(first->nameLabel);
    first->end();

    // The same author starts again 1 s later: no label, and its end posts no label message.
    now += 1000;
    WbClock::setFixedForTest(now);
    auto second = std::dynamic_pointer_cast<ShapeDrawingAction>(
        FActionAppGenerator::generateActionWithUserInfo(board->page, m.code, me));
    second->graphic = FGraphicAppGenerator::generateGraphic(m.graphicType);
    board->page->graphicManager->addGraphic(second->graphic);
    second->start(at(m.start, m.start));
    EXPECT_FALSE(second->nameLabel);
    board->takePosted();
    second->end();
    EXPECT_EQ(board->takePosted(),
              (std::vector<int>{m.ids.end, T::update_clear_item_status, T::update_undo_redo_item_status,
                                T::send_remote_action}));

    // An author replayed from history, or a peer drawing live, gets no label at start.
    auto cached = testsupport::author("cached");
    cached->isCacheMsg = true;
    auto peer = testsupport::author("peer");
    peer->isRemoteMode = true;
    for (const auto& author : {cached, peer}) {
        auto a = make(m, author);
        a->start(at(m.start, m.start));
        EXPECT_FALSE(a->nameLabel);
    }
    EXPECT_EQ(board->page->graphicManager->nameLabels.size(), 1);
}

TEST_F(DrawShapeTest, TriangleWithAMiddlePointFallsBackToTwoPointsWithoutIt) {
    const Member& m = members()[4];
    auto a = std::dynamic_pointer_cast<FActionDrawTriangle>(make(m));
    ASSERT_TRUE(a);
    FShapeDragPoints down = at({0.5, 0.2}, {0.6, 0.4});
    down["middle"] = QPointF(0.1, 0.1);
    a->start(down);  // end, start, middle
    expectGeometry(a->graphic, {{0.6, 0.4}, {0.5, 0.2}, {0.1, 0.1}});
    EXPECT_FALSE(a->middlePoint.has_value());

    a->doing(FShapeDragPoints{{"end", {0.6, 0.4}}, {"middle", {0.2, 0.1}}});
    a->updateDoing();  // start, end, middle
    expectGeometry(a->graphic, {{0.5, 0.2}, {0.6, 0.4}, {0.2, 0.1}});

    a->doing(endAt({0.6, 0.4}));
    a->updateDoing();
    expectGeometry(a->graphic, m.want);
}

TEST_F(DrawShapeTest, DrawnShapesCloneWithTheirPropsAndTransformedGeometry) {
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        auto a = make(m);
        a->start(at(m.start, m.start));
        a->doing(endAt(m.end));
        a->updateDoing();
        a->end();
        FGraphicPtr g = a->graphic;
        g->setCanvasSize(1600, 900);
        g->transform(WbMatrix::rotation(0.4));
        g->transform(WbMatrix::translation(30, -20));
        g->transformEnd();

        FGraphicPtr copy = g->clone();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getType(), g->getType());
        // The z index is the graphic manager's to give; the rest of the props travels with the copy.
        auto withoutIndex = [](ordered_json props) {
            props.erase("index");
            return props;
        };
        EXPECT_EQ(withoutIndex(copy->getProps()), withoutIndex(g->getProps()));
        EXPECT_EQ(geometryOf(copy), geometryOf(g));
        const auto baked = geometryOf(g, true);
        EXPECT_NE(baked, geometryOf(g));
        const auto copied = geometryOf(copy, true);
        ASSERT_EQ(copied.size(), baked.size());
        for (size_t i = 0; i < baked.size(); ++i) {
            EXPECT_NEAR(copied[i].x(), baked[i].x(), 1e-12);
            EXPECT_NEAR(copied[i].y(), baked[i].y(), 1e-12);
        }
        EXPECT_EQ(render(*copy), render(*g));
        // The hit tests use the transformed copy of the geometry, identical on both.
        const DirtyRect b = g->getBound();
        EXPECT_EQ(copy->getBound(), b);
        const QPointF mid((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        for (const QPointF probe :
             {mid, QPointF(b.left + 3, b.top + 3), QPointF(b.right + 50, b.bottom + 50)}) {
            EXPECT_EQ(copy->intersect(probe, probe + QPointF(40, 0)),
                      g->intersect(probe, probe + QPointF(40, 0)));
        }
        // A copy's props applied to a fresh graphic of the kind give the same props.
        auto fresh = FGraphicAppGenerator::generateGraphic(m.graphicType);
        fresh->modify(g->getProps());
        EXPECT_EQ(fresh->getProps(), g->getProps());
    }
}

}  // namespace
