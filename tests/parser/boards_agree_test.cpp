// Three boards of one session, each with its own page, painter and loader, exchanging the records
// their savers write: after the same records every board stacks the graphics alike.
#include <gtest/gtest.h>

#include <QColor>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "action/f_action_app_generator.h"
#include "action/f_action_copy.h"
#include "action/f_action_manager.h"
#include "action/f_action_modify_graphic.h"
#include "action/f_action_redo4_remote.h"
#include "action/f_action_type.h"
#include "action/f_action_undo4_remote.h"
#include "action/shape_drawing_action.h"
#include "graphic/closed_shape_graphic.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "model/f_global_data_manager.h"
#include "parser/f_simple_loader4_remote.h"
#include "parser/f_simple_saver4_remote.h"
#include "platform/wb_clock.h"
#include "platform/wb_matrix.h"
#include "support/test_board.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 450;

// One participant's board: what it draws is saved by its own saver and read by the others' loaders.
struct Peer {
    FUserInfoPtr user;
    std::unique_ptr<testsupport::TestBoard> board;
    FSimpleSaver4Remote saver;
    FSimpleLoader4Remote loader;
};

class BoardsAgreeTest : public ::testing::Test {
protected:
    std::vector<std::unique_ptr<Peer>> peers;
    qint64 now = 1'700'000'000'000;

    void SetUp() override {
        testsupport::resetBoardModel();
        FActionType::initialize();
        FGraphicType::initialize();
        WbClock::setFixedForTest(now);
        auto& gdm = GlobalDataManager::instance();
        gdm.isInfinity = false;
        gdm.boardWidth = kWidth;
        gdm.boardHeight = kHeight;
        const char* numbers[] = {"100", "200", "300"};
        for (int i = 0; i < 3; ++i) {
            auto peer = std::make_unique<Peer>();
            peer->user = FUserInfo::create(numbers[i], i == 0 ? FRoleType::owner : FRoleType::participant,
                                           QStringLiteral("n%1").arg(numbers[i]));
            peer->board = std::make_unique<testsupport::TestBoard>(testsupport::BoardBuilder()
                                                                       .pageId(QStringLiteral("p1"))
                                                                       .drawerSize({kWidth, kHeight})
                                                                       .heldQueue());
            peers.push_back(std::move(peer));
        }
    }
    void TearDown() override {
        peers.clear();
        WbClock::resetForTest();
        GlobalDataManager::resetForTest();
    }

    // The board model is the process's: it holds the user of the board that acts or reads.
    Peer& on(int i) {
        GlobalDataManager::instance().currentUserInfo = peers[static_cast<size_t>(i)]->user;
        return *peers[static_cast<size_t>(i)];
    }
    FPagePtr page(int i) const { return peers[static_cast<size_t>(i)]->board->page; }
    FGraphicPtr graphic(int i, const QString& gid) const {
        return page(i)->graphicManager->getGraphicById(gid);
    }

    // The action's envelope, as its board sends it, applied live on every other board.
    void share(int from, const FActionPtr& action) {
        now += 50;
        WbClock::setFixedForTest(now);
        const ordered_json envelope = on(from).saver.saveAction4Remote(action, now);
        for (int i = 0; i < 3; ++i) {
            if (i == from) continue;
            Peer& peer = on(i);
            peer.loader.loadDataForAsync(envelope, peer.board->pageManager, true);
            peer.board->drain();
        }
    }
    // A board's name labels expire (each board's checker runs on its own time).
    void expireLabels(int i) {
        auto& manager = *page(i)->graphicManager;
        for (const auto& label : QList<FGraphicPtr>(manager.nameLabels)) manager.removeGraphic(label);
    }

    // A shape dragged from `from` to `to` (relative units) with the board's shape tool.
    FGraphicPtr drawShape(int i, int graphicType, int actionType, QPointF from, QPointF to) {
        Peer& peer = on(i);
        const FPagePtr p = page(i);
        auto action = std::dynamic_pointer_cast<ShapeDrawingAction>(
            FActionAppGenerator::generateActionWithUserInfo(p, actionType, peer.user->authorRecord()));
        auto shape =
            std::dynamic_pointer_cast<ClosedShapeGraphic>(FGraphicAppGenerator::generateGraphic(graphicType));
        EXPECT_TRUE(action && shape);
        shape->userInfo = peer.user->authorRecord();
        shape->setStrokeColor(QColor(0, 90, 200));
        shape->setStrokeSize(6);
        shape->setCanvasSize(kWidth, kHeight);
        p->graphicManager->addGraphic(shape);
        action->graphic = shape;
        shape->setNameLabelStartPointF(from.x(), from.y());
        action->start(FShapeDragPoints{{"start", from}, {"end", from}});
        action->doing(FShapeDragPoints{{"end", to}});
        peer.board->drain();
        action->end();
        peer.board->drain();
        share(i, action);
        return shape;
    }
    // The selection copied as the selection's controller copies it: clones shifted by 50 pixels.
    QList<FGraphicPtr> copy(int i, const QList<FGraphicPtr>& selection) {
        Peer& peer = on(i);
        auto action = std::dynamic_pointer_cast<FActionCopy>(
            FActionAppGenerator::generateActionWithUserInfo(page(i), FActionType::action_copy, peer.user));
        action->setCopyList(selection);
        for (const auto& c : action->copies) {
            c->transform(WbMatrix::translation(50, 50));
            c->transformEnd();
        }
        action->offsetRatio = QPointF(50.0 / kWidth, 50.0 / kHeight);
        action->start();
        action->end();
        peer.board->drain();
        share(i, action);
        return action->copies;
    }
    // A modify made as the selection's controller makes it, with the map one of its builders gives.
    std::shared_ptr<FActionModifyGraphic> modify(
        int i, const QList<FGraphicPtr>& selection,
        const std::function<ordered_json(FActionModifyGraphic&)>& build) {
        Peer& peer = on(i);
        auto action =
            std::dynamic_pointer_cast<FActionModifyGraphic>(FActionAppGenerator::generateActionWithUserInfo(
                page(i), FActionType::action_modifygraphic, peer.user));
        action->graphics = selection;
        action->start();
        action->doing(build(*action));
        action->sendToRemote = true;
        action->end();
        peer.board->drain();
        share(i, action);
        return action;
    }
    // The local user's undo (or redo) of its last action, told to the peers as the board tells them.
    void undoLast(int i, bool undo) {
        Peer& peer = on(i);
        const FPagePtr p = page(i);
        FActionPtr remote;
        if (undo) {
            const auto result = p->actionManager->undoAction();
            ASSERT_TRUE(result.success);
            auto u = std::make_shared<FActionUndo4Remote>(p);
            u->undoActionId = result.getUndoActionId();
            remote = u;
        } else {
            const auto result = p->actionManager->redoAction();
            ASSERT_TRUE(result.success);
            auto r = std::make_shared<FActionRedo4Remote>(p);
            r->redoActionId = result.getRedoActionId();
            remote = r;
        }
        remote->userInfo = peer.user;
        remote->id = QStringLiteral("r_%1").arg(now);
        peer.board->drain();
        share(i, remote);
    }

    // The page's graphics from back to front, name labels left out, by the names given to their gids.
    std::map<QString, std::string> names;
    std::string stack(int i) const {
        std::string out;
        for (const auto& g : page(i)->graphicManager->drawingList) {
            if (g->kind == FGraphic::kindNameLabel) continue;
            const auto it = names.find(g->gid);
            out += (out.empty() ? "" : " ") + (it == names.end() ? g->gid.toStdString() : it->second);
        }
        return out;
    }
    void expectTheSameStack(const std::string& expected, const char* step) const {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(stack(i), expected) << step << ", board " << i;
    }
    FGraphicPtr byName(int i, const std::string& name) const {
        for (const auto& [gid, n] : names) {
            if (n == name) return graphic(i, gid);
        }
        return nullptr;
    }
    void drawAndCopy();
};

}  // namespace

// The host draws a capsule A; the first participant draws a square B over it; the second copies B
// and A (B' then A', shifted onto both). The square's label is still up on the host when the copy
// arrives, and gone on the others: the boards' lists then differ by where their labels stand.
void BoardsAgreeTest::drawAndCopy() {
    const FGraphicPtr a = drawShape(0, FGraphicType::typeCapsuleRect, FActionType::action_drawcapsulerect,
                                    {0.10, 0.10}, {0.40, 0.40});
    for (int i = 0; i < 3; ++i) expireLabels(i);
    const FGraphicPtr b = drawShape(1, FGraphicType::typeQuadrilateral, FActionType::action_drawrect,
                                    {0.20, 0.20}, {0.45, 0.50});
    expireLabels(1);
    expireLabels(2);
    const QList<FGraphicPtr> copies = copy(2, {b, a});
    ASSERT_EQ(copies.size(), 2);
    names = {{a->gid, "A"}, {b->gid, "B"}, {copies[0]->gid, "B'"}, {copies[1]->gid, "A'"}};
    expectTheSameStack("A B B' A'", "after the copy");
}

TEST_F(BoardsAgreeTest, ARecolourNeverRestacksAndEveryBoardKeepsTheSameOrder) {
    drawAndCopy();
    expireLabels(0);
    const std::string drawn = "A B B' A'";
    // The first participant recolours B' (under A').
    modify(1, {byName(1, "B'")}, [](FActionModifyGraphic& m) { return m.applyColorToGraphics(Qt::red); });
    expectTheSameStack(drawn, "after the recolour");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(byName(i, "B'")->getProps()["color"], "#FF0000") << "board " << i;
    undoLast(1, true);
    expectTheSameStack(drawn, "after its undo");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(byName(i, "B'")->getProps()["color"], "#005AC8") << "board " << i;
    undoLast(1, false);
    expectTheSameStack(drawn, "after its redo");
}

TEST_F(BoardsAgreeTest, MovesInTheStackPlaceAlikeOnEveryBoardWhereverTheLabelsStand) {
    drawAndCopy();
    // The host still shows the square's label between B and B'.
    modify(2, {byName(2, "B")}, [](FActionModifyGraphic& m) { return m.applyTopToStack(); });
    expectTheSameStack("A B' A' B", "after B came to the front");
    modify(1, {byName(1, "A'")}, [](FActionModifyGraphic& m) { return m.applyBackToStack(); });
    expectTheSameStack("A' A B' B", "after A' went to the back");
    undoLast(1, true);
    expectTheSameStack("A B' A' B", "after that was undone");
    undoLast(2, true);
    expectTheSameStack("A B B' A'", "after both were undone");
    undoLast(2, false);
    expectTheSameStack("A B' A' B", "after the first was redone");
}
