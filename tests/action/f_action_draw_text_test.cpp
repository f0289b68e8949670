#include "action/f_action_draw_text.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "action/action_test_support.h"
#include "action/f_action_app_generator.h"
#include "action/f_action_type.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_manager.h"
#include "message/kiv_drawer_draw_text_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "platform/wb_clock.h"
#include "support/test_support.h"

using namespace actiontest;
using T = KIVDrawerMessageType;

namespace {

using StartMap = std::map<QString, QPointF>;

class DrawTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        FGraphicManager::resetColorIndexForTest();
        WbClock::setFixedForTest(kNow);
        KIVDrawerMessageType::initialize();  // labels in the log lines
    }
    void TearDown() override {
        board.page->graphicManager->clearAllNameLabel();
        WbClock::resetForTest();
        GlobalDataManager::resetForTest();
        FGraphicManager::resetColorIndexForTest();
    }
    static constexpr qint64 kNow = 1'700'000'000'000;
    Board board;

    // What the text tool does: a filled graphic on the page and an action filed for the author.
    FActionDrawTextPtr makeText(const FUserInfoPtr& author, const QString& s = QStringLiteral("Hello")) {
        auto g = std::dynamic_pointer_cast<FGraphicText>(FGraphicAppGenerator::generateGraphic(30));
        g->modify({{"text", s}, {"color", "#FF0000"}, {"fontSize", 0.04}});
        board.page->graphicManager->addGraphic(g);
        auto action =
            std::dynamic_pointer_cast<FActionDrawText>(FActionAppGenerator::generateActionWithUserInfo(
                board.page, FActionType::action_recognize_text, author));
        action->graphic = g;
        return action;
    }
    // Ids posted since the last call, with the isRemote flag of the text messages.
    std::vector<int> posted(std::vector<bool>* remote = nullptr) {
        std::vector<int> ids;
        for (const auto& m : board.painter.messageQueue->queue) {
            ids.push_back(m->messageType);
            if (remote && dynamic_cast<const KIVDrawerDrawTextMsg*>(m.get())) remote->push_back(m->isRemote);
        }
        board.painter.messageQueue->queue.clear();
        return ids;
    }
};

TEST_F(DrawTextTest, StartPlacesTheTextEndsAtOnceAndShowsTheAuthorsLabel) {
    auto action = makeText(testsupport::author("u1"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getType(), 67);
    EXPECT_EQ(board.page->actionManager->getActionById(action->id), action);
    testsupport::LogCapture log;

    action->start(StartMap{{"start", {0.25, 0.5}}});
    EXPECT_EQ(action->state, FAction::kStateEnded);
    EXPECT_EQ(action->graphic->x, 0.25);
    EXPECT_EQ(action->graphic->transformedY, 0.5);
    EXPECT_FALSE(action->graphic->inProgress);
    // end ran inside start (text, availability, send); then the new label gets its own repaint.
    std::vector<bool> remote;
    EXPECT_EQ(posted(&remote),
              (std::vector<int>{T::drawtext, T::update_clear_item_status, T::update_undo_redo_item_status,
                                T::send_remote_action, T::drawtext_namelabel_add}));
    EXPECT_EQ(remote, (std::vector<bool>{false, false}));
    EXPECT_TRUE(log.contains("---f send drawer Text message : type drawtext"));

    ASSERT_NE(action->nameLabel, nullptr);
    EXPECT_TRUE(action->nameLabel->visible);
    EXPECT_EQ(action->nameLabel->ts, kNow);
    EXPECT_EQ(action->nameLabel->targetGid, action->graphic->gid);
    EXPECT_EQ(action->nameLabel->anchor, QPointF(400, 450));
    EXPECT_EQ(action->nameLabel->name, "nu1");
    EXPECT_EQ(board.page->graphicManager->getNameLableGraphicById(action->graphic->gid), action->nameLabel);

    // Drawer side: the end step repaints the text's own bound, unwidened: the text's box at its
    // position, one font size high, and the glyphs' antialiased edges that reach past it.
    const auto area = action->updateEnd();
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(*area, action->graphic->getBound());
    EXPECT_LE(area->left, 400);
    EXPECT_GT(area->left, 400 - 2);
    EXPECT_LE(area->top, 450);
    EXPECT_GT(area->top, 450 - 0.04 * 900 * 0.25);
    EXPECT_GE(area->bottom, 450 + 0.04 * 900);
    EXPECT_LT(area->bottom, 450 + 0.04 * 900 * 1.25);

    // Already ended: a second end posts nothing.
    action->end();
    EXPECT_TRUE(posted().empty());
}

TEST_F(DrawTextTest, UndoHidesRedoShowsAndEachRepaintsTheBound) {
    auto action = makeText(testsupport::author("u1"));
    action->start(StartMap{{"start", {0.1, 0.1}}});
    // Handled by the painter: the send message reaches the peers through the page manager.
    board.drain();
    ASSERT_EQ(board.listener->sent.size(), 1u);
    EXPECT_EQ(board.listener->sent[0].action, action);
    const DirtyRect bound = action->graphic->getBound();

    action->undo();
    EXPECT_EQ(posted(), (std::vector<int>{T::drawtextundo, T::update_clear_item_status,
                                          T::update_undo_redo_item_status}));
    EXPECT_EQ(action->state, FAction::kStateEnded);  // undo keeps the state
    EXPECT_EQ(action->updateUndo(), bound);
    EXPECT_FALSE(action->graphic->visible);
    EXPECT_TRUE(board.page->graphicManager->drawingList.contains(action->graphic));  // hidden, not removed

    action->redo();
    EXPECT_EQ(posted(), (std::vector<int>{T::drawtextredo, T::update_clear_item_status,
                                          T::update_undo_redo_item_status}));
    EXPECT_EQ(action->state, FAction::kStateRedone);
    EXPECT_EQ(action->updateRedo(), bound);
    EXPECT_TRUE(action->graphic->visible);

    // Through the author's history.
    board.page->actionManager->undoActionById(action->id);
    EXPECT_FALSE(posted().empty());
    EXPECT_EQ(action->updateUndo(), bound);
    EXPECT_FALSE(action->graphic->visible);
}

TEST_F(DrawTextTest, WithoutAStartPointNothingHappens) {
    const FActionArg args[] = {FActionArg{}, FActionArg{StartMap{{"end", {0.1, 0.1}}}},
                               FActionArg{QPointF(0.1, 0.1)}, FActionArg{ordered_json{{"start", "0.1,0.1"}}}};
    for (const auto& arg : args) {
        auto action = makeText(testsupport::author("u1"));
        action->start(arg);
        EXPECT_EQ(action->state, FAction::kStateStarted);
        EXPECT_EQ(action->nameLabel, nullptr);
        EXPECT_TRUE(posted().empty());
    }
    // A JSON map with a point works too.
    auto action = makeText(testsupport::author("u2"));
    action->start(ordered_json{{"start", {{"x", 0.5}, {"y", 0.25}}}});
    EXPECT_EQ(action->state, FAction::kStateEnded);
    EXPECT_EQ(action->graphic->x, 0.5);
}

TEST_F(DrawTextTest, LabelsFollowTheAuthorKind) {
    auto peer = testsupport::author("p1");
    peer->isRemoteMode = true;
    auto cache = testsupport::author("c1");
    cache->isCacheMsg = true;
    cache->isRemoteMode = true;

    // A peer's text arrives complete: its label is visible at once at the graphic's label point;
    // the peer's end posts no label message and its text messages are marked remote.
    auto remoteText = makeText(peer);
    remoteText->graphic->setPosition(0.5, 0.5);
    remoteText->graphic->setNameLabelStartPointF(0.5, 0.5);
    remoteText->async();
    std::vector<bool> remote;
    EXPECT_EQ(posted(&remote), (std::vector<int>{T::drawtext, T::update_clear_item_status}));
    EXPECT_EQ(remote, std::vector<bool>{true});
    ASSERT_NE(remoteText->nameLabel, nullptr);
    EXPECT_TRUE(remoteText->nameLabel->visible);
    EXPECT_EQ(remoteText->nameLabel->anchor, QPointF(800, 450));
    EXPECT_EQ(remoteText->nameLabel->targetGid, remoteText->graphic->gid);

    // History replay: no label.
    auto replayed = makeText(cache);
    replayed->async();
    EXPECT_EQ(replayed->nameLabel, nullptr);

    // The author's label slot is throttled: a second text within 3100 ms gets none.
    auto first = makeText(testsupport::author("u1"));
    first->start(StartMap{{"start", {0.1, 0.1}}});
    auto second = makeText(testsupport::author("u1"));
    WbClock::setFixedForTest(kNow + 1000);
    second->start(StartMap{{"start", {0.2, 0.2}}});
    EXPECT_NE(first->nameLabel, nullptr);
    EXPECT_EQ(second->nameLabel, nullptr);
    EXPECT_EQ(posted().back(), T::send_remote_action);  // no label message for the refused one
}

TEST_F(DrawTextTest, MissingGraphicOrPainterIsHarmless) {
    auto action = makeText(testsupport::author("u1"));
    action->graphic.reset();
    action->start(StartMap{{"start", {0.1, 0.1}}});
    EXPECT_EQ(action->state, FAction::kStateEnded);
    EXPECT_FALSE(action->updateEnd().has_value());
    EXPECT_FALSE(action->updateUndo().has_value());
    EXPECT_FALSE(action->updateRedo().has_value());
    ASSERT_NE(action->nameLabel, nullptr);
    EXPECT_TRUE(action->nameLabel->targetGid.isEmpty());
    auto peer = testsupport::author("p1");
    peer->isRemoteMode = true;
    auto remote = makeText(peer);
    remote->graphic.reset();
    remote->async();
    EXPECT_EQ(remote->nameLabel, nullptr);
    posted();

    // Off screen: messages are built and logged but not posted.
    board.page->painter = nullptr;
    testsupport::LogCapture log;
    auto offscreen = makeText(testsupport::author("u2"));
    offscreen->start(StartMap{{"start", {0.1, 0.1}}});
    EXPECT_EQ(offscreen->state, FAction::kStateEnded);
    EXPECT_TRUE(log.contains("---f send drawer Text message : type drawtext"));
    EXPECT_TRUE(posted().empty());
}

}  // namespace
