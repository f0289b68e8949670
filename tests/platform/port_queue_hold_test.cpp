// A held port hands out only what its holder lets through, keeps the rest in posting order, says
// once that a message waits at the front, and goes on in order once released. The history copies
// of a delivery go back block by block as they are read.
#include <gtest/gtest.h>

#include <QObject>
#include <string>
#include <vector>

#include "platform/port_history_arena.h"
#include "platform/port_queue.h"
#include "support/test_support.h"

TEST(PortQueueHold, OnlyWhatPassesGoesOutTheRestWaitsInOrder) {
    QObject receiver;
    std::vector<int64_t> handled;
    auto queue = std::make_shared<PortQueue>(
        7, &receiver, [&](PortMessage& m) { handled.push_back(std::get<PortStatus>(m).code); },
        PortQueue::Limits{});
    queue->connectReceiver();
    int stops = 0;
    // Even codes pass while held.
    queue->hold([](const PortMessage& m) { return std::get<PortStatus>(m).code % 2 == 0; }, [&] { ++stops; });
    for (int64_t code : {2, 4, 5, 6, 7}) ASSERT_TRUE(queue->push(PortStatus{code}, 8));
    ASSERT_TRUE(testsupport::waitUntil([&] { return handled.size() == 2 && stops == 1; }));
    testsupport::waitUntil([] { return false; }, 30);
    EXPECT_EQ(handled, (std::vector<int64_t>{2, 4})) << "6 waits behind 5";
    EXPECT_EQ(stops, 1) << "reported once";
    ASSERT_TRUE(queue->push(PortStatus{8}, 8));
    testsupport::waitUntil([] { return false; }, 30);
    EXPECT_EQ(stops, 1) << "the same message still waits";
    queue->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return handled.size() == 6; }));
    EXPECT_EQ(handled, (std::vector<int64_t>{2, 4, 5, 6, 7, 8}));
}

// A text longer than the limit is not copied, and the entry says why it is empty.
TEST(PortHistoryArena, RefusesTextsLongerThanItsLimit) {
    const char* texts[] = {"abcd", "abcde", nullptr};
    PortHistoryArena arena(texts, 3, "abcde", 4);
    EXPECT_STREQ(arena.pointers()[0], "abcd");
    EXPECT_EQ(arena.pointers()[1], nullptr);
    EXPECT_EQ(arena.pointers()[2], nullptr);
    EXPECT_FALSE(arena.refused(0));
    EXPECT_TRUE(arena.refused(1));
    EXPECT_FALSE(arena.refused(2));
    EXPECT_EQ(arena.update(), nullptr);
    EXPECT_TRUE(arena.updateRefused());
}

TEST(PortHistoryArena, CopiesTextsAndGivesBlocksBackAsTheyAreRead) {
    // Texts of a third of a block: three to a block, and one long text alone.
    const std::string third(PortHistoryArena::kBlockBytes / 3 - 1, 'x');
    const std::string longer(PortHistoryArena::kBlockBytes * 2, 'y');
    std::vector<std::string> texts{third, third, third, longer, third};
    std::vector<const char*> pointers;
    for (const auto& t : texts) pointers.push_back(t.c_str());
    pointers.insert(pointers.begin() + 1, nullptr);
    PortHistoryArena arena(pointers.data(), int64_t(pointers.size()), "{\"ts\":1}", longer.size());
    ASSERT_EQ(arena.count(), pointers.size());
    EXPECT_STREQ(arena.update(), "{\"ts\":1}");
    EXPECT_EQ(arena.pointers()[1], nullptr);
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        if (pointers[i]) {
            EXPECT_STREQ(arena.pointers()[i], pointers[i]) << i;
        }
    }
    EXPECT_GE(arena.bytes(), 3 * third.size() + longer.size());
    arena.releaseBefore(2);
    EXPECT_NE(arena.pointers()[2], nullptr) << "its block still holds an unread text";
    arena.releaseBefore(4);
    EXPECT_EQ(arena.pointers()[3], nullptr);
    EXPECT_STREQ(arena.pointers()[4], longer.c_str());
    arena.releaseBefore(arena.count());
    EXPECT_EQ(arena.pointers()[5], nullptr);
}
