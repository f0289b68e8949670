/*
 * Checks how a dispatcher switches between indexed gestures, in what order a gesture tree is
 * offered an event, and how joining a board swaps one dispatcher for another. Probes append their
 * name to a shared string list on an event and count starts and stops, so a test reads routing
 * from the list and lifecycle from the counters. Counters are zeroed after the set-up calls so
 * that they reflect just the step under test. The join test also installs a static gesture factory
 * and touches global user state, both of which it resets at its end.
 */
#include "gesture/f_gesture_dispatcher.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "action/action_test_support.h"
#include "gesture/f_gesture.h"
#include "model/f_user_manager.h"
#include "page/f_page.h"
#include "support/test_support.h"

namespace {

// Counts its lifecycle calls and consumes events when told to.
class Probe : public FGesture {
public:
    explicit Probe(QString name_, QStringList* log_, bool consumes_ = false)
        : name(std::move(name_)), log(log_), consumes(consumes_) {}
    QString name;
    // Not owned: the list has to outlive the probe.
    QStringList* log;
    bool consumes;
    int starts = 0;
    int stops = 0;

    bool onTouchEvent(const PointerEvent&, QObject*) override {
        *log << name;
        // The name is logged before the answer is given, so the log also shows gestures that were
        // offered the event and refused it.
        return consumes;
    }
    void start() override { ++starts; }
    void stop() override {
        ++stops;
        FGesture::stop();
    }
};

// Members are destroyed in reverse order, so the log outlives the dispatcher and the probes that
// point into it. Keep it declared first.
struct Tools {
    QStringList log;
    FGestureDispatcher dispatcher;
    std::vector<std::shared_ptr<Probe>> probes;
    // With the default of 15 the valid indexes are 0 to 14. The probes are shared with the
    // dispatcher, so a test can read the counters of the same objects the dispatcher drives.
    explicit Tools(int n = 15) {
        for (int i = 0; i < n; ++i) {
            probes.push_back(std::make_shared<Probe>(QString::number(i), &log, true));
            dispatcher.addGesture(probes.back());
        }
    }
};

TEST(FGestureDispatcherTest, AnEmptyDispatcherAnswersFalseAndLogs) {
    testsupport::LogCapture logs;
    FGestureDispatcher dispatcher;
    EXPECT_FALSE(dispatcher.onTouchEvent(PointerEvent{}));
    EXPECT_TRUE(logs.contains(QStringLiteral("---f currentEnableGestureIndex 为 -1")));
    EXPECT_EQ(dispatcher.activeGesture(), nullptr);
}

TEST(FGestureDispatcherTest, SwitchingToolsStopsTheOldOneTwiceAndStartsTheNewOne) {
    struct Case {
        const char* name;
        bool newWasActiveBefore;
        int expectedStarts;
    };
    // A tool that was active before, and was disabled by the switch to 9, gets two starts when it
    // is chosen again; one that was never active gets one.
    for (const Case& c : {Case{"never active", false, 1}, Case{"active and disabled before", true, 2}}) {
        SCOPED_TRACE(c.name);
        Tools t;
        if (c.newWasActiveBefore) {
            ASSERT_TRUE(t.dispatcher.setActiveGesture(2));
        }
        ASSERT_TRUE(t.dispatcher.setActiveGesture(9));
        // Zeroed here because activating 2 and 9 during set-up has already moved the counters.
        t.probes[2]->starts = 0;
        t.probes[9]->stops = 0;
        EXPECT_TRUE(t.dispatcher.setActiveGesture(2));
        EXPECT_EQ(t.probes[9]->stops, 2);
        EXPECT_FALSE(t.probes[9]->enable);
        EXPECT_EQ(t.probes[2]->starts, c.expectedStarts);
        EXPECT_TRUE(t.probes[2]->enable);
        EXPECT_EQ(t.dispatcher.activeGesture(), t.probes[2]);
    }
}

TEST(FGestureDispatcherTest, ChoosingTheActiveToolOrAnIndexOutsideChangesNothingMore) {
    Tools t;
    ASSERT_TRUE(t.dispatcher.setActiveGesture(3));
    t.probes[3]->starts = t.probes[3]->stops = 0;
    EXPECT_FALSE(t.dispatcher.setActiveGesture(3));
    EXPECT_EQ(t.probes[3]->starts + t.probes[3]->stops, 0);

    // 15 is one past the last index and -1 is below the first, so both ends of the range are
    // tried.
    for (int bad : {15, -1}) {
        ASSERT_TRUE(t.dispatcher.setActiveGesture(4));
        EXPECT_FALSE(t.dispatcher.setActiveGesture(bad)) << bad;
        EXPECT_EQ(t.dispatcher.currentEnableGestureIndex, 4);
        EXPECT_FALSE(t.probes[4]->enable) << "the old tool is left stopped and disabled";
        // Moves the index off 4 by hand. Otherwise the next round's setActiveGesture(4) would
        // count as choosing the active tool, return false and fail the assertion.
        t.dispatcher.currentEnableGestureIndex = 3;
    }
}

TEST(FGestureDispatcherTest, StopGestureKeepsTheIndexSoTheSameToolDoesNotRestart) {
    Tools t;
    ASSERT_TRUE(t.dispatcher.setActiveGesture(14));
    t.dispatcher.stopGesture();
    EXPECT_FALSE(t.probes[14]->enable);
    EXPECT_EQ(t.dispatcher.currentEnableGestureIndex, 14);
    t.probes[14]->starts = 0;
    // The index is still 14, so this counts as choosing the active tool: it is refused and the
    // stopped gesture is not started again.
    EXPECT_FALSE(t.dispatcher.setActiveGesture(14));
    EXPECT_EQ(t.probes[14]->starts, 0);
    EXPECT_TRUE(t.dispatcher.onTouchEvent(PointerEvent{})) << "events still reach that gesture";
}

TEST(FGestureDispatcherTest, ChildrenAreOfferedDepthFirstAndDisabledSubtreesAreSkipped) {
    QStringList log;
    auto root = std::make_shared<Probe>("root", &log);
    auto a = std::make_shared<Probe>("a", &log);
    auto a1 = std::make_shared<Probe>("a1", &log);
    auto b = std::make_shared<Probe>("b", &log);
    auto b1 = std::make_shared<Probe>("b1", &log);
    // Only c consumes, so the walk has to pass root, a and a1 before it ends, and the true result
    // can come from nowhere else.
    auto c = std::make_shared<Probe>("c", &log, true);
    a->addChildGesture(a1);
    b->addChildGesture(b1);
    root->addChildGesture(a);
    root->addChildGesture(b);
    root->addChildGesture(c);
    // b1 stays enabled itself; it is missing from the log because its parent is disabled.
    b->enable = false;
    EXPECT_TRUE(root->dispatchEvent(PointerEvent{}, nullptr));
    EXPECT_EQ(log, (QStringList{"root", "a", "a1", "c"}));
}

TEST(FGestureDispatcherTest, PagesReachLateChildrenAndGrandchildren) {
    QStringList log;
    auto page = FPage::create();
    auto root = std::make_shared<Probe>("root", &log);
    // The page is attached before there are children, so the child can only get it when it is
    // added.
    root->attachPage(page);
    auto child = std::make_shared<Probe>("child", &log);
    root->addChildGesture(child);
    EXPECT_EQ(child->page, page);
    auto grandchild = std::make_shared<Probe>("grandchild", &log);
    child->addChildGesture(grandchild);
    auto next = FPage::create();
    root->attachPage(next);
    EXPECT_EQ(grandchild->page, next);
}

TEST(FGestureDispatcherTest, APreGestureThatConsumesHidesTheEventFromTheActiveGesture) {
    Tools t;
    ASSERT_TRUE(t.dispatcher.setActiveGesture(0));
    // Probe 0 would consume the event too and log "0", so a list holding just "pre" shows that it
    // was not offered the event.
    t.dispatcher.preGestures.push_back(std::make_shared<Probe>("pre", &t.log, true));
    t.log.clear();
    EXPECT_TRUE(t.dispatcher.onTouchEvent(PointerEvent{}));
    EXPECT_EQ(t.log, QStringList{"pre"});
}

TEST(UserManagerJoinTest, JoiningStopsAndHandsBackThePreviousDispatcher) {
    QStringList log;
    std::shared_ptr<Probe> firstActive;
    // The lambda captures the local log by reference, so it must not stay installed after this
    // test.
    UserManager::setGestureSetFactory([&](QObject*, SelectedGraphicController*) {
        std::vector<std::shared_ptr<FGesture>> set;
        for (int i = 0; i < 15; ++i) set.push_back(std::make_shared<Probe>(QString::number(i), &log));
        return set;
    });
    UserManager users;
    auto first = users.joinWhiteBoard(testsupport::author("a"), nullptr, nullptr);
    EXPECT_NE(first, nullptr) << "the start-up user's empty dispatcher is handed back";
    auto joined = users.currentUserInfo->gestureDispatcher();
    ASSERT_EQ(joined->gestures.size(), 15u);
    ASSERT_TRUE(joined->setActiveGesture(3));
    // The cast gives access to the stop counter, and the held pointer keeps the probe readable
    // after the next join replaces the dispatcher.
    auto probe = std::dynamic_pointer_cast<Probe>(joined->activeGesture());
    probe->stops = 0;

    auto previous = users.joinWhiteBoard(testsupport::author("b"), nullptr, nullptr);
    EXPECT_EQ(previous, joined);
    // At least one stop is required; the exact number is left open here, unlike in the switching
    // test.
    EXPECT_GE(probe->stops, 1) << "the old tool's work is ended";
    EXPECT_EQ(users.currentUserInfo->veskNumber, "b");
    EXPECT_EQ(GlobalDataManager::instance().currentUserInfo, users.currentUserInfo);
    EXPECT_EQ(users.currentUserInfo->gestureDispatcher()->gestures.size(), 15u);
    EXPECT_EQ(users.currentUserInfo->gestureDispatcher()->userInfo->veskNumber, "b");
    UserManager::setGestureSetFactory(nullptr);
    GlobalDataManager::resetForTest();
}

}  // namespace
