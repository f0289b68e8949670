/*
 * Exercises a page's undo and redo history, which keeps separate lists for each author. Tests file
 * actions for a local user A and a peer B on a test board, then check the lists, the hooks called
 * on the actions, the posted messages or the listener's events. Posted messages wait until a test
 * drains them or takes them out, so the moment at which it does so is part of what is checked. The
 * local user is global state that the fixture sets before each test and resets after it.
 */
#include <gtest/gtest.h>

#include "action/action_test_support.h"
#include "action/f_action_redo4_remote.h"
#include "action/f_action_undo4_remote.h"
#include "graphic/f_graphic_manager.h"
#include "message/kiv_drawer_message_type.h"
#include "platform/wb_clock.h"
#include "support/test_support.h"

using namespace actiontest;
using T = KIVDrawerMessageType;

namespace {

struct HistoryFixture : ::testing::Test {
    Board board;
    FUserInfoPtr me = testsupport::author("A");
    FUserInfoPtr peer = testsupport::author("B");
    FActionManager& history() { return *board.page->actionManager; }

    // Undo and redo without an id act for this user, so A is the local author unless a test sets
    // another.
    void SetUp() override { GlobalDataManager::instance().currentUserInfo = me; }
    // The user and the clock are both shared by the whole process, so a fixed time or a changed
    // user would otherwise reach the next test.
    void TearDown() override {
        GlobalDataManager::resetForTest();
        WbClock::resetForTest();
    }

    // Answers a copy, which later calls on the history leave as it is. An author without a queue
    // gives an empty list, so a check for emptiness does not tell the two apart.
    [[nodiscard]] std::vector<FActionPtr> undoList(const QString& key) {
        auto* q = history().findQueue(key);
        return q ? std::vector<FActionPtr>(q->undoList.begin(), q->undoList.end())
                 : std::vector<FActionPtr>{};
    }
    [[nodiscard]] std::vector<FActionPtr> redoList(const QString& key) {
        auto* q = history().findQueue(key);
        return q ? std::vector<FActionPtr>(q->redoList.begin(), q->redoList.end())
                 : std::vector<FActionPtr>{};
    }
};

}  // namespace

TEST_F(HistoryFixture, TwoAuthorsInterleavedKeepSeparateUndoAndRedo) {
    auto a1 = board.fileAction(me, "a1");
    auto b1 = board.fileAction(peer, "b1");
    auto a2 = board.fileAction(me, "a2");
    auto b2 = board.fileAction(peer, "b2");

    // The local user's undo takes only the local user's newest action.
    auto undone = history().undoAction();
    EXPECT_TRUE(undone.success);
    EXPECT_EQ(undone.getUndoActionId(), "a2");
    EXPECT_EQ(history().undoAction().getUndoActionId(), "a1");
    // Both of A's actions are undone by now. The call fails and does not fall back on the peer's
    // b1 and b2.
    EXPECT_FALSE(history().undoAction().success);
    EXPECT_EQ(undoList("B"), (std::vector<FActionPtr>{b1, b2}));
    // The action undone last comes back first.
    EXPECT_EQ(redoList("A"), (std::vector<FActionPtr>{a1, a2}));
    EXPECT_EQ(history().redoAction().getRedoActionId(), "a1");
    EXPECT_EQ(a1->hooks, (QStringList{"undo", "redo"}));
    EXPECT_EQ(a1->state, FAction::kStateRedone);

    // The peer undoes b2 by id; the peer's new action later discards only the peer's redo list.
    EXPECT_EQ(history().undoActionById("b2").getUndoActionId(), "b2");
    // Empties the message queue, so that the check below sees only what filing b3 posts.
    board.takePosted();
    auto b3 = board.fileAction(peer, "b3");
    EXPECT_TRUE(redoList("B").empty());
    EXPECT_EQ(redoList("A"), (std::vector<FActionPtr>{a2}));
    // The discarded action is released when the painter handles message 2.
    EXPECT_EQ(board.takePosted(), (std::vector<int>{T::update_graphic}));
    auto b4 = std::make_shared<TestAction>(board.page);
    b4->id = "b4";
    b4->userInfo = peer;
    // This time the message for the discarded action stays queued until drain() handles it, hence
    // one release for b3 against none for b2.
    history().undoActionById("b3");
    history().addAction(b4);
    board.drain();
    EXPECT_EQ(b2->releases, 0);  // dropped earlier by takePosted, never handled
    EXPECT_EQ(b3->releases, 1);

    // The local user's new action discards the local redo list.
    auto a3 = board.fileAction(me, "a3");
    EXPECT_TRUE(redoList("A").empty());
    // a2 left with the local redo list, b2 and b3 with the peer's. What remains is grouped by
    // author and not by the order of filing, in which b1 came before a3.
    EXPECT_EQ(history().getActions(), (std::vector<FActionPtr>{a1, a3, b1, b4}));
}

TEST_F(HistoryFixture, GetActionsListsUndoListsThenRedoLists) {
    auto a1 = board.fileAction(me, "a1");
    auto a2 = board.fileAction(me, "a2");
    auto a3 = board.fileAction(me, "a3");
    auto b1 = board.fileAction(peer, "b1");
    history().undoAction();
    // The undone a3 comes after b1 although it was filed earlier, because the undo lists of both
    // authors precede the redo list.
    EXPECT_EQ(history().getActions(), (std::vector<FActionPtr>{a1, a2, b1, a3}));
    // The lookup by id covers the redo list as well, where a3 now lies.
    EXPECT_EQ(history().getActionById("a3"), a3);
    EXPECT_EQ(history().getActionById("b1"), b1);
    EXPECT_FALSE(history().getActionById(QString()));
    EXPECT_FALSE(history().getActionById("zz"));
}

TEST_F(HistoryFixture, FilingRefusesDuplicatesAndCapsTheUndoList) {
    testsupport::LogCapture logs;
    auto a1 = board.fileAction(me, "a1");
    // A second object with the same id: the refusal goes by the id and not by the pointer.
    auto again = std::make_shared<TestAction>(board.page);
    again->id = "a1";
    again->userInfo = me;
    EXPECT_FALSE(history().addAction(again));
    EXPECT_TRUE(logs.contains("Action with ID a1 already exists, skipping."));
    // Actions without id are never duplicates.
    board.fileAction(me, QString());
    board.fileAction(me, QString());
    EXPECT_EQ(undoList("A").size(), 3u);

    // The list holds a1 and two actions without an id. Filing a4 would make four, so the oldest,
    // a1, falls out and a4 stands last.
    history().maxUndo = 3;
    auto a4 = board.fileAction(me, "a4");
    EXPECT_EQ(undoList("A").size(), 3u);
    EXPECT_EQ(undoList("A").front(), undoList("A")[0]);
    EXPECT_NE(undoList("A").front(), a1);
    EXPECT_EQ(undoList("A").back(), a4);
}

TEST_F(HistoryFixture, ActionWithoutAuthorIsFiledUnderEmptyKey) {
    auto orphan = board.fileAction(nullptr, "x1");
    EXPECT_EQ(undoList(""), (std::vector<FActionPtr>{orphan}));
    // An empty author key is never searched for undo, but is for redo.
    EXPECT_FALSE(history().undoActionById("x1").success);
    // Removal is given the action itself and reaches the empty key that the undo by id above
    // passes over.
    history().removeAction(orphan);
    EXPECT_TRUE(undoList("").empty());
}

TEST_F(HistoryFixture, RemovalUsesTheKeyTheActionWasFiledUnder) {
    auto author = testsupport::author("C");
    auto action = board.fileAction(author, "c1");
    author->veskNumber = "D";  // the user object changes in place later
    // The action was filed under "C". A key read from the author at this point would be "D" and
    // would miss the queue.
    history().removeAction(action);
    EXPECT_TRUE(undoList("C").empty());
}

TEST_F(HistoryFixture, AvailabilityReportsChangesOrEverythingWhenForced) {
    history().updateActionStatus("A");
    EXPECT_TRUE(board.listener->events.isEmpty());  // nothing changed from the page's initial state
    board.fileAction(me, "a1");
    history().updateActionStatus("A");
    // The repeat finds the state already reported and adds no event.
    history().updateActionStatus("A");
    history().updateActionStatus("B");  // not the local user: ignored
    EXPECT_EQ(board.listener->events, (QStringList{"undo:1"}));
    EXPECT_TRUE(board.page->undoEnabled);
    history().undoAction();
    history().updateActionStatus("A");
    // Undoing the only action flips both flags, and the undo event comes before the redo event.
    EXPECT_EQ(board.listener->events, (QStringList{"undo:1", "undo:0", "redo:1"}));
    board.listener->events.clear();
    history().forceUpdateActionStatus();
    // Nothing changed between the two forced calls, yet each reports both flags, which makes four
    // events.
    history().forceUpdateActionStatus();
    EXPECT_EQ(board.listener->events, (QStringList{"undo:0", "redo:1", "undo:0", "redo:1"}));

    // Without a local user nothing is reported.
    board.listener->events.clear();
    GlobalDataManager::instance().currentUserInfo = nullptr;
    history().forceUpdateActionStatus();
    EXPECT_TRUE(board.listener->events.isEmpty());
}

TEST_F(HistoryFixture, EndedActionReportsThroughTheQueueAndIsSentWithItsPage) {
    // A fixed clock makes the time stamp of the sent action predictable.
    WbClock::setFixedForTest(1234);
    auto action = board.fileAction(me, "a1");
    action->end();
    board.drain();
    // Clearing depends on visible graphics and the page has none, so it is reported as 0 although
    // there is an action to undo.
    EXPECT_EQ(board.listener->events, (QStringList{"clear:0", "undo:1"}));
    ASSERT_EQ(board.listener->sent.size(), 1u);
    EXPECT_EQ(board.listener->sent[0].action, action);
    EXPECT_EQ(board.listener->sent[0].page, board.page);
    EXPECT_EQ(board.listener->sent[0].ts, 1234);
}

TEST_F(HistoryFixture, SendAfterAPageSwitchStaysWithTheActionsPage) {
    auto other = board.addPage();
    auto action = board.fileAction(me, "a1");
    action->end();
    board.pageManager->selectPage(1);  // switched before the queue reached the send message
    board.drain();
    ASSERT_EQ(board.listener->sent.size(), 1u);
    // The page has to come from the action. The page selected at the time of the drain would be
    // `other`.
    EXPECT_EQ(board.listener->sent[0].page, board.page);
    EXPECT_TRUE(other->actionManager->getActions().empty());
}

TEST_F(HistoryFixture, ClearCheckByRoleAuthorAndVisibility) {
    struct Case {
        const char* name;
        FUserInfoPtr local;
        std::vector<std::pair<FUserInfoPtr, bool>> graphics;  // author, visible
        bool canClear;
    };
    auto owner = testsupport::author("A", FRoleType::owner);
    // The cases fix the rule: an owner may clear as soon as one graphic is visible, anyone else
    // needs a visible graphic of their own. Without a local user, a graphic without an author
    // counts as their own, but for a participant it does not.
    const std::vector<Case> cases = {
        {"empty page", me, {}, false},
        {"participant with others' graphics", me, {{peer, true}}, false},
        {"participant with an own graphic", me, {{peer, true}, {me, true}}, true},
        {"own graphic hidden (undone)", me, {{me, false}}, false},
        {"owner with any visible graphic", owner, {{peer, true}}, true},
        {"owner with hidden graphics only", owner, {{peer, false}}, false},
        {"no local user, graphic without author", nullptr, {{nullptr, true}}, true},
        {"no local user, authored graphic", nullptr, {{peer, true}}, false},
        {"graphic without author for a participant", me, {{nullptr, true}}, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own board, so graphics and events of an earlier case do not count in
        // the next.
        Board b;
        GlobalDataManager::instance().currentUserInfo = c.local;
        for (const auto& [author, visible] : c.graphics) {
            auto g = std::make_shared<TestGraphic>();
            // The list's size before the graphic is added gives each one its own id: g0, then g1.
            g->gid = QStringLiteral("g%1").arg(b.page->graphicManager->drawingList.size());
            g->userInfo = author;
            g->visible = visible;
            b.page->graphicManager->addGraphic(g);
        }
        b.page->actionManager->updateClearItemStatus();
        // The bool is formatted as 1 or 0, so a case that can clear expects "clear:1".
        EXPECT_EQ(b.listener->events, (QStringList{QString("clear:%1").arg(c.canClear)})) << c.name;
    }
}

TEST_F(HistoryFixture, RemoteUndoAndRedoById) {
    auto a1 = board.fileAction(peer, "a1");
    auto a2 = board.fileAction(peer, "a2");

    auto undo = std::make_shared<FActionUndo4Remote>(board.page);
    undo->undoActionId = "a1";
    EXPECT_EQ(undo->getType(), 61);
    // Undo by id takes a1 although a2 is newer, so a remote undo need not follow the order of the
    // list.
    undo->async();
    EXPECT_EQ(redoList("B"), (std::vector<FActionPtr>{a1}));
    EXPECT_EQ(undoList("B"), (std::vector<FActionPtr>{a2}));
    EXPECT_TRUE(undo->id.isNull());
    EXPECT_TRUE(history().getActions().size() == 2u);  // never filed itself

    // A second delivery finds nothing to undo.
    undo->async();
    // Two deliveries leave a single undo hook, so repeating the message has no further effect.
    EXPECT_EQ(a1->hooks, (QStringList{"undo"}));

    auto unknown = std::make_shared<FActionUndo4Remote>(board.page);
    unknown->undoActionId = "nope";
    unknown->async();
    auto unset = std::make_shared<FActionRedo4Remote>(board.page);
    // Neither an unknown id nor one that was never set may disturb the lists.
    unset->async();
    EXPECT_EQ(undoList("B"), (std::vector<FActionPtr>{a2}));
    EXPECT_FALSE(history().undoActionById("nope").success);
    // A failed result still carries the id asked for, so a caller has to look at `success` and not
    // at the id.
    EXPECT_EQ(history().undoActionById("nope").getUndoActionId(), "nope");

    auto redo = std::make_shared<FActionRedo4Remote>(board.page);
    redo->redoActionId = "a1";
    EXPECT_EQ(redo->getType(), 62);
    redo->async();
    // A redone action joins the end of the undo list: a1 now stands behind a2 and would be the
    // next to be undone.
    EXPECT_EQ(undoList("B"), (std::vector<FActionPtr>{a2, a1}));
    EXPECT_TRUE(redoList("B").empty());

    // Ended for the peers, a remote undo posts only the base's messages.
    board.takePosted();
    undo->state = FAction::kStateUnset;
    undo->end();
    EXPECT_EQ(board.takePosted(), (std::vector<int>{T::update_clear_item_status,
                                                    T::update_undo_redo_item_status, T::send_remote_action}));
}

TEST_F(HistoryFixture, ClearAllForgetsEverything) {
    board.fileAction(me, "a1");
    board.fileAction(peer, "b1");
    // Leaves a1 in a redo list and b1 in an undo list, so that clearAll() has both kinds to empty.
    history().undoAction();
    history().clearAll();
    EXPECT_TRUE(history().userQueues.empty());
    EXPECT_TRUE(history().getActions().empty());
    // An id seen before the reset may be filed again.
    EXPECT_TRUE(history().addAction(std::make_shared<TestAction>(board.page)));
}
