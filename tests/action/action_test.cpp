/*
 * Checks how an action moves through its states, which messages it posts on the way, and how
 * generators build actions, give them ids and file them on a page. The operation tests run a
 * recording action on a board whose message queue is held, so posted messages stay readable until
 * takePosted() empties it. The generator tests pin the clock and the random source, which are
 * shared by the whole process, as are the factory and the global data. Their fixture resets all
 * four after each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "action/action_test_support.h"
#include "action/f_action_app_generator.h"
#include "action/f_action_generator.h"
#include "action/f_action_type.h"
#include "message/kiv_drawer_message_type.h"
#include "message/kiv_drawer_send_action_msg.h"
#include "platform/wb_clock.h"
#include "platform/wb_random.h"
#include "support/test_support.h"

using namespace actiontest;
using T = KIVDrawerMessageType;

namespace {

constexpr int H = kHookMessage;

// One row: the starting state is set, one operation runs, then state, hooks and posted ids are
// compared. A null hook is paired with an empty list, since a refused operation must neither call
// its hook nor queue anything.
struct GuardCase {
    const char* name;
    int stateBefore;
    // A plain function pointer, so the lambdas in the table cannot capture and get their action as
    // the argument.
    void (*op)(FAction&);
    int stateAfter;
    const char* hook;  // nullptr: no hook ran
    // Ids in posting order, compared as a whole, so a missing, extra or swapped message fails the
    // row. H comes first because the hook posts before the operation adds its own messages.
    std::vector<int> posted;
};

}  // namespace

// Here 1 is started, 2 ended, 4 redone and 5 invalidated. From 2 only a second end is refused,
// while doing goes back to 1 and redo goes to 4, from where end works again and sends the action
// once more. From 5 everything but invalidate is refused. Undo leaves the state as it was.
TEST(FActionTest, TemplateOperationsGuardStateHooksAndMessages) {
    const std::vector<GuardCase> cases = {
        {"start when new", 0, [](FAction& a) { a.start(); }, 1, "start", {H}},
        {"doing after end", 2, [](FAction& a) { a.doing(); }, 1, "doing", {H}},
        {"end when started",
         1,
         [](FAction& a) { a.end(); },
         2,
         "end",
         {H, T::update_clear_item_status, T::update_undo_redo_item_status, T::send_remote_action}},
        {"second end does nothing", 2, [](FAction& a) { a.end(); }, 2, nullptr, {}},
        {"end of a redone action",
         4,
         [](FAction& a) { a.end(); },
         2,
         "end",
         {H, T::update_clear_item_status, T::update_undo_redo_item_status, T::send_remote_action}},
        {"undo before end",
         1,
         [](FAction& a) { a.undo(); },
         1,
         "undo",
         {H, T::update_clear_item_status, T::update_undo_redo_item_status}},
        {"undo keeps ended",
         2,
         [](FAction& a) { a.undo(); },
         2,
         "undo",
         {H, T::update_clear_item_status, T::update_undo_redo_item_status}},
        {"redo sets redone",
         2,
         [](FAction& a) { a.redo(); },
         4,
         "redo",
         {H, T::update_clear_item_status, T::update_undo_redo_item_status}},
        {"async posts clear status only",
         2,
         [](FAction& a) { a.async(); },
         2,
         "async",
         {H, T::update_clear_item_status}},
        {"invalidate after end",
         2,
         [](FAction& a) { a.invalidate(); },
         5,
         "invalidate",
         {H, T::update_clear_item_status, T::update_undo_redo_item_status}},
        {"invalidate twice runs again",
         5,
         [](FAction& a) { a.invalidate(); },
         5,
         "invalidate",
         {H, T::update_clear_item_status, T::update_undo_redo_item_status}},
        {"start after invalidate", 5, [](FAction& a) { a.start(); }, 5, nullptr, {}},
        {"end after invalidate", 5, [](FAction& a) { a.end(); }, 5, nullptr, {}},
        {"undo after invalidate", 5, [](FAction& a) { a.undo(); }, 5, nullptr, {}},
        {"redo after invalidate", 5, [](FAction& a) { a.redo(); }, 5, nullptr, {}},
        {"async after invalidate", 5, [](FAction& a) { a.async(); }, 5, nullptr, {}},
    };
    for (const auto& c : cases) {
        Board board;
        auto action = std::make_shared<TestAction>(board.page);
        // Set directly rather than by running earlier operations, so the hooks and the queue hold
        // only what the tested operation produced.
        action->state = c.stateBefore;
        c.op(*action);
        EXPECT_EQ(action->state, c.stateAfter) << c.name;
        // A null name has to become an empty list; passed on as it is, it would make a list
        // holding one null string.
        EXPECT_EQ(action->hooks, c.hook ? QStringList{c.hook} : QStringList{}) << c.name;
        EXPECT_EQ(board.takePosted(), c.posted) << c.name;
    }
}

TEST(FActionTest, BaseMessagesCarryTheActionAndHonourSendToRemote) {
    Board board;
    auto action = std::make_shared<TestAction>(board.page);
    action->end();
    auto& q = board.painter.messageQueue->queue;
    // Must stop the test on failure, because the lines below index up to q[3].
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[1]->getAction(), action);
    EXPECT_EQ(q[2]->getAction(), action);
    // The cast gives null for another message class, so the check after it has to come before the
    // first use of send.
    const auto* send = dynamic_cast<const KIVDrawerSendActionMsg*>(q[3].get());
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->getData().action, action);
    EXPECT_FALSE(send->isRemote);
    // Empties the queue, so the second half sees only the messages of the local action.
    board.takePosted();

    auto local = std::make_shared<TestAction>(board.page);
    // Drops only the last message, send_remote_action; the hook's message and both status updates
    // still go out.
    local->sendToRemote = false;
    local->end();
    EXPECT_EQ(board.takePosted(),
              (std::vector<int>{H, T::update_clear_item_status, T::update_undo_redo_item_status}));
}

TEST(FActionTest, WithoutPainterStateAndHookChangeButNothingIsPosted) {
    Board board;
    // Only the page's pointer is cleared. The board keeps its painter and queue, so takePosted()
    // can still show that nothing arrived.
    board.page->painter = nullptr;
    auto action = std::make_shared<TestAction>(board.page);
    action->start();
    action->end();
    EXPECT_EQ(action->state, FAction::kStateEnded);
    EXPECT_EQ(action->hooks, (QStringList{"start", "end"}));
    EXPECT_TRUE(board.takePosted().empty());

    // A page that is gone behaves like a page off screen.
    auto orphan = std::make_shared<TestAction>(FPage::create());
    orphan->end();
    EXPECT_EQ(orphan->state, FAction::kStateEnded);
}

// Pins codes as plain numbers, so renumbering or a shifted name table fails here. A code without a
// name is described by its number, as 68 shows.
TEST(FActionTypeTest, CodesAndNames) {
    FActionType::initialize();
    EXPECT_EQ(FActionType::nameOf(0), "action_drawtrace");
    EXPECT_EQ(FActionType::nameOf(21), "action_drawequilateraltriangle");
    EXPECT_EQ(FActionType::nameOf(56), "action_normal_trace");
    EXPECT_EQ(FActionType::nameOf(67), "action_recognize_text");
    EXPECT_EQ(FActionType::describe(68), "UNKNOWN-68");
    EXPECT_EQ(FActionType::action_drawcapsulerect, 65);
    EXPECT_EQ(FActionType::action_undo, 61);
}

namespace {

struct GeneratorFixture : ::testing::Test {
    void SetUp() override {
        // Index 0 picks the letter A, so ids contain AAA until a test installs another source.
        WbRandom::setSourceForTest([](int) { return 0; });
    }
    // Runs after a failed assertion too, so a pinned clock or a registered creator cannot reach
    // the next test.
    void TearDown() override {
        WbClock::resetForTest();
        WbRandom::resetForTest();
        FActionAppGenerator::resetForTest();
        GlobalDataManager::resetForTest();
    }
};

}  // namespace

TEST_F(GeneratorFixture, ActionIdFormatWithFixedClockAndRandom) {
    auto page = FPage::create();
    page->id = "P";
    FActionGenerator generator;
    generator.addCreator(14, [](const FPagePtr& p) { return std::make_shared<TestAction>(p); });
    const qint64 s = 1700000000;
    // The id joins page id, running number, three letters and the time in seconds. Trailing zeros
    // of the fraction are cut but one digit stays: 120 ms gives .12, 5 ms gives .005 and 0 ms
    // gives .0.
    const std::vector<std::pair<qint64, QString>> table = {
        {s * 1000, "P_a_1_AAA_1700000000.0"},
        {s * 1000 + 5, "P_a_2_AAA_1700000000.005"},
        {s * 1000 + 120, "P_a_3_AAA_1700000000.12"},
        {s * 1000 + 999, "P_a_4_AAA_1700000000.999"},
    };
    // The order of the rows matters, because one generator counts on from 1 to 4 across them.
    for (const auto& [ms, id] : table) {
        WbClock::setFixedForTest(ms);
        auto action = generator.createAction(14, page);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->id, id);
        EXPECT_EQ(action->state, FAction::kStateUnset);
        EXPECT_TRUE(action->sendToRemote);
    }
    // Letters run from A to Y: the top of the range is Y, never Z.
    WbRandom::setSourceForTest([](int bound) { return bound - 1; });
    // This call yields the letters alone and takes no running number: the next two creations still
    // use 5 and 6.
    EXPECT_EQ(generator.generateActionMapId(), "YYY");
    // An unregistered code uses up a number and gives none.
    EXPECT_FALSE(generator.createAction(99, page));
    WbClock::setFixedForTest(s * 1000);
    // Number 6 follows from four rows plus the failed creation above, which used 5.
    EXPECT_EQ(generator.createAction(14, page)->id, "P_a_6_YYY_1700000000.0");
}

TEST_F(GeneratorFixture, FailingCreatorIsLoggedAndGivesNone) {
    testsupport::LogCapture logs;
    FActionGenerator generator;
    // The return type is spelled out because a body that only throws would be deduced as void.
    generator.addCreator(14, [](const FPagePtr&) -> FActionPtr { throw std::runtime_error("no graphic"); });
    // The exception must not leave createAction; the caller sees an empty pointer and the log
    // keeps the exception's text.
    EXPECT_FALSE(generator.createAction(14, FPage::create()));
    EXPECT_TRUE(logs.contains("Error during action creation: no graphic"));
    // A later registration replaces the earlier one.
    generator.addCreator(14, [](const FPagePtr& p) { return std::make_shared<TestAction>(p); });
    EXPECT_TRUE(generator.createAction(14, FPage::create()));
}

TEST_F(GeneratorFixture, FactoryFilesEveryKindButSelectAndToleratesUnknownCodes) {
    Board board;
    auto author = testsupport::author("7");
    // The static generate call below uses this shared instance, so creators have to be registered
    // here and not on a local generator.
    auto& app = FActionAppGenerator::instanceApp();
    app.generator.addCreator(14, [](const FPagePtr& p) { return std::make_shared<TestAction>(p, 14); });
    app.generator.addCreator(6, [](const FPagePtr& p) { return std::make_shared<TestAction>(p, 6); });

    auto line = FActionAppGenerator::generateActionWithUserInfo(board.page, 14, author);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->userInfo, author);
    EXPECT_EQ(board.page->actionManager->getActions(), (std::vector<FActionPtr>{line}));

    // Code 6 is the select kind: it gets its author like the others but stays out of the page's
    // history, so the count remains 1.
    auto select = FActionAppGenerator::generateActionWithUserInfo(board.page, 6, author);
    ASSERT_TRUE(select);
    EXPECT_EQ(select->userInfo, author);
    EXPECT_EQ(board.page->actionManager->getActions().size(), 1u);

    // Unregistered: none, nothing filed, no crash.
    EXPECT_FALSE(FActionAppGenerator::generateActionWithUserInfo(board.page, 3, author));
    EXPECT_EQ(board.page->actionManager->getActions().size(), 1u);
}
