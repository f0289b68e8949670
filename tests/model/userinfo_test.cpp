/*
 * Covers a user's identity and how it reaches the gestures. FUserInfo is written to and read from
 * a JSON record, UserManager changes the current user in place, and the dispatcher of that user
 * gives its gestures copies of the identity. Objects are shared in some places and cloned in
 * others, and many checks compare pointers to tell which. The factory that supplies a gesture set
 * is static in UserManager, so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include "gesture/f_gesture.h"
#include "gesture/f_gesture_dispatcher.h"
#include "model/f_user_manager.h"
#include "model/f_userinfo.h"

namespace {

TEST(FUserInfo, RecordRoundTripKeepsIdentityAndFlagsButNotSessionOrOwner) {
    auto user = FUserInfo::create("1001", FRoleType::participant, "小明", true, "9000", "s-1");
    user->isCacheMsg = true;
    const ordered_json record = user->toMap();
    // The whole text is compared, so key order and the role code 2 for a participant are part of
    // the format; session and owner are not written.
    EXPECT_EQ(record.dump(),
              R"({"id":"1001","roleType":2,"isRemoteMode":true,"nickName":"小明","isCacheMsg":true})");
    const auto back = FUserInfo::fromMap(ordered_json::parse(record.dump()));
    EXPECT_EQ(back->veskNumber, "1001");
    EXPECT_EQ(back->roleType, FRoleType::participant);
    EXPECT_EQ(back->nickName, QStringLiteral("小明"));
    EXPECT_TRUE(back->isRemoteMode);
    EXPECT_TRUE(back->isCacheMsg);
    EXPECT_EQ(back->sessionId, "");
    EXPECT_EQ(back->ownerVeskNumber, "");
}

TEST(FUserInfo, RecordDefaults) {
    struct Case {
        const char* json;
        FRoleType role;
    };
    // A role is read leniently: 2.9 and 7 both give a participant, while a missing, null or text
    // role gives the owner. Null for an id reads as empty text.
    const Case cases[] = {
        {R"({"roleType": 2})", FRoleType::participant},
        {R"({"roleType": 7})", FRoleType::participant},
        {R"({})", FRoleType::owner},
        {R"({"roleType": "2"})", FRoleType::owner},
        {R"({"roleType": 2.9})", FRoleType::participant},
        {R"({"id": null, "roleType": null})", FRoleType::owner},
    };
    for (const Case& c : cases) {
        const auto u = FUserInfo::fromMap(ordered_json::parse(c.json));
        EXPECT_EQ(u->roleType, c.role) << c.json;
        EXPECT_EQ(u->veskNumber, "") << c.json;
        EXPECT_EQ(u->nickName, "") << c.json;
        EXPECT_FALSE(u->isRemoteMode);
        EXPECT_FALSE(u->isCacheMsg);
    }
}

TEST(FUserInfo, RecordTypeErrorsThrow) {
    // The other fields are strict: a number is not turned into text, 1 is not taken as true, and a
    // record that is not an object is refused.
    for (const char* json : {R"({"id": 5})", R"({"nickName": true})", R"({"isRemoteMode": 1})",
                             R"({"isCacheMsg": "yes"})", R"([1, 2])"}) {
        EXPECT_THROW((void)FUserInfo::fromMap(ordered_json::parse(json)), std::invalid_argument) << json;
    }
}

TEST(FUserInfo, CloneGetsItsOwnEmptyDispatcher) {
    auto user = FUserInfo::create("7", FRoleType::owner, "n");
    // Gives the original a gesture, so that the empty list in the copy proves the dispatcher was
    // not shared.
    user->gestureDispatcher()->gestures.push_back(std::make_shared<FGesture>());
    user->isCacheMsg = true;
    const auto copy = user->clone();
    EXPECT_NE(copy.get(), user.get());
    EXPECT_NE(copy->gestureDispatcher().get(), user->gestureDispatcher().get());
    EXPECT_TRUE(copy->gestureDispatcher()->gestures.empty());
    // -1 means that no gesture is active.
    EXPECT_EQ(copy->gestureDispatcher()->currentEnableGestureIndex, -1);
    EXPECT_TRUE(copy->isCacheMsg);
    EXPECT_EQ(user->toString(),
              "FUserInfo{ veskNumber=7, roleType=FRoleType.owner, isRemoteMode=false, nickName=n}");
}

TEST(FRoleType, CodesPerInterface) {
    // The numberings differ: record codes start at 1, join codes and indexes at 0. So 1 is the
    // owner in a record but the participant as an index, and codes must not be passed from one
    // interface to the other.
    EXPECT_EQ(FRoleTypes::toRecordCode(FRoleType::owner), 1);
    EXPECT_EQ(FRoleTypes::toRecordCode(FRoleType::participant), 2);
    EXPECT_EQ(FRoleTypes::fromJoinCode(0), FRoleType::owner);
    EXPECT_EQ(FRoleTypes::fromJoinCode(3), FRoleType::participant);
    EXPECT_EQ(FRoleTypes::fromIndex(1), FRoleType::participant);
    // An index past the last role gives no value, whereas the join code 3 above still gives a
    // participant.
    EXPECT_FALSE(FRoleTypes::fromIndex(2).has_value());
}

class UserManagerTest : public ::testing::Test {
protected:
    // The factory outlives the manager that used it; left in place, the next test would find
    // gestures where it expects none.
    void TearDown() override { UserManager::setGestureSetFactory(nullptr); }
};

TEST_F(UserManagerTest, SetCurrentUserInfoChangesTheSameObject) {
    UserManager manager;
    // Shares the object with the manager, so later changes show through it; the clone taken next
    // keeps the old, empty identity.
    const auto held = manager.currentUserInfo;
    const auto cloned = held->clone();
    manager.setCurrentUserInfo("Nick", "42", FRoleType::participant, "sess", "1");
    EXPECT_EQ(held->veskNumber, "42");
    EXPECT_EQ(held->nickName, "Nick");
    EXPECT_EQ(held->sessionId, "sess");
    EXPECT_EQ(held->ownerVeskNumber, "1");
    EXPECT_EQ(cloned->veskNumber, "");
}

TEST_F(UserManagerTest, WithoutARegisteredGestureSetTheDispatcherGetsOnlyItsUser) {
    UserManager manager;
    manager.setCurrentUserInfo("Nick", "42", FRoleType::participant, "sess", "1");
    manager.setDispatcherUserInfo(nullptr, nullptr);
    const auto& d = *manager.currentUserInfo->gestureDispatcher();
    EXPECT_TRUE(d.gestures.empty());
    ASSERT_TRUE(d.userInfo);
    EXPECT_EQ(d.userInfo->veskNumber, "42");
    // The dispatcher's user is a reduced copy: it has the number 42 but not the session "sess" set
    // above.
    EXPECT_EQ(d.userInfo->sessionId, "");
    EXPECT_FALSE(d.userInfo->isRemoteMode);
}

TEST_F(UserManagerTest, RefillingReplacesTheGesturesWithOnesOfTheNewUser) {
    // Builds new gestures on each call, so a refill cannot hand back those of the previous user.
    UserManager::setGestureSetFactory([](QObject*, SelectedGraphicController*) {
        std::vector<std::shared_ptr<FGesture>> set;
        for (int i = 0; i < 15; ++i) {
            set.push_back(std::make_shared<FGesture>());
        }
        return set;
    });
    UserManager manager;
    manager.setCurrentUserInfo("A", "1", FRoleType::owner, "", "");
    manager.setDispatcherUserInfo(nullptr, nullptr);
    manager.setCurrentUserInfo("B", "2", FRoleType::participant, "", "");
    manager.setDispatcherUserInfo(nullptr, nullptr);
    const auto& d = *manager.currentUserInfo->gestureDispatcher();
    // Two fills of 15 would give 30 if the second one added to the list.
    ASSERT_EQ(d.gestures.size(), 15u);
    for (const auto& gesture : d.gestures) {
        ASSERT_TRUE(gesture->userInfo);
        EXPECT_EQ(gesture->userInfo->veskNumber, "2");
        // Each gesture has its own copy, so a change to the dispatcher's user does not reach it.
        EXPECT_NE(gesture->userInfo.get(), d.userInfo.get());
    }
}

}  // namespace

namespace {

TEST(FGestureDispatcher, AddGestureHandsOutClonesOfItsUser) {
    FGestureDispatcher d;
    auto first = std::make_shared<FGesture>();
    // The identity is handed over at the time of adding, so a dispatcher without a user leaves the
    // gesture without one. Set the user first.
    d.addGesture(first);
    EXPECT_EQ(first->userInfo, nullptr);
    d.userInfo = FUserInfo::create("5", FRoleType::participant, "p");
    auto second = std::make_shared<FGesture>();
    d.addGesture(second);
    d.addGesture(second);  // no duplicate check
    ASSERT_TRUE(second->userInfo);
    EXPECT_NE(second->userInfo, d.userInfo);
    EXPECT_EQ(second->userInfo->veskNumber, "5");
    EXPECT_EQ(d.gestures.size(), 3u);
    EXPECT_EQ(d.activeGesture(), nullptr);
    d.currentEnableGestureIndex = 1;
    EXPECT_EQ(d.activeGesture(), second);
    // The list has three entries, so index 3 is one past the end and must give null, not a read
    // out of bounds.
    d.currentEnableGestureIndex = 3;
    EXPECT_EQ(d.activeGesture(), nullptr);
}

}  // namespace
