/*
 * Follows drawer messages from the moment they are posted to the moment a handler sees them. A
 * message waits in an FSimpleMessageQueue, a pass of the queue hands it to the painter, and the
 * painter gives it to the first drawer that lists its id. Several tests fill the queue before
 * startReading, so that merging and order can be seen in the stored messages. The recording drawer
 * keeps what it handled and runs an optional reaction, through which tests post or throw from
 * inside a handler. The last test swaps the painter for two plain callbacks.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "support/fake_screen.h"
#include "support/recording_drawer.h"
#include "support/test_support.h"
#include "ui/f_whiteboard_painter.h"

namespace {

using testsupport::RecordingDrawer;

using T = KIVDrawerMessageType;

// With the default data, two calls with the same type give messages that the queue regards as
// alike and merges; pass a payload object to tell them apart.
KIVDrawerMessagePtr simple(int type, FSimpleDrawerMsg::Data data = {}) {
    return std::make_shared<FSimpleDrawerMsg>(type, std::move(data));
}

// A painter with a recording drawer whose queue is made but not yet reading.
struct QueueFixture : ::testing::Test {
    FWhiteBoardPainter painter;
    // Borrowed: the painter owns the drawer after addDrawer, so this pointer is good only as long
    // as the painter keeps it.
    RecordingDrawer* drawer = nullptr;

    void SetUp() override {
        auto recording =
            std::make_unique<RecordingDrawer>(&painter, std::initializer_list<int>{100, 101, 102, 103});
        // Taken before the move below, after which the local pointer is null.
        drawer = recording.get();
        painter.addDrawer(std::move(recording));
        // Set by hand instead of through setWhiteboardStatus, which would also start the reading.
        painter.messageQueue = painter.makeMessageQueue();
    }
    FSimpleMessageQueue& queue() { return *painter.messageQueue; }
};

}  // namespace

TEST(KIVDrawerMessageTypeTest, LabelsByIdAndUnknownIds) {
    // The label table is static, so another test in this process may have filled it; without the
    // reset, id 7 could already have a label.
    KIVDrawerMessageType::resetForTest();
    EXPECT_EQ(KIVDrawerMessageType::nameOf(7), "UNKNOWN");
    KIVDrawerMessageType::initialize();
    const std::vector<std::pair<int, QString>> table = {
        {0, "redraw"},
        {7, "drawtrace_drawing"},
        {16, "receerasure_drawnecreat"},
        {229, "fpage_change"},
        {306, "send_remote_action"},
        {321, "drawrhombus_doing"},
        {337, "clear_all_namelabel_data"},
        {341, "cancel_select_status"},
        {342, "UNKNOWN"},
        {-1, "UNKNOWN"},
    };
    for (const auto& [id, label] : table) {
        EXPECT_EQ(KIVDrawerMessageType::nameOf(id), label) << id;
    }
    // Two constants share one id, and the lookup can return only one label for it: the row read
    // last wins, as the 337 entry above shows.
    EXPECT_EQ(T::drawtext_namelabel_add, 337);
    EXPECT_EQ(T::clear_all_namelabel_data, 337);
    EXPECT_EQ(T::drawcapsule_start, 332);
}

TEST_F(QueueFixture, PayloadMessagesMergeOnlyWithTheSameTypeAndPayload) {
    // One payload object used for two posts, because merging compares the identity of the payload
    // and not its content.
    auto ratios = std::make_shared<ResizeLayerData>();
    queue().addToQueue(simple(T::update_clear_item_status));
    queue().addToQueue(simple(T::update_clear_item_status));  // absorbed: same type, both without payload
    queue().addToQueue(simple(T::update_undo_redo_item_status));
    queue().addToQueue(simple(T::resize_layer, ratios));
    queue().addToQueue(simple(T::resize_layer, ratios));                                  // same object
    queue().addToQueue(simple(T::resize_layer, std::make_shared<ResizeLayerData>()));  // equal, not same
    // Six posts leave four messages: the second clear and the second resize with the same ratios
    // are absorbed, while the resize with a new, equal object stays.
    ASSERT_EQ(queue().queue.size(), 4u);
    EXPECT_EQ(queue().queue[0]->messageType, T::update_clear_item_status);
    EXPECT_EQ(queue().queue[1]->messageType, T::update_undo_redo_item_status);
    EXPECT_EQ(queue().queue[2]->messageType, T::resize_layer);
    EXPECT_EQ(queue().queue[3]->messageType, T::resize_layer);
}

TEST_F(QueueFixture, MessagePostedToAnEmptyQueueIsNeverMerged) {
    // Reading starts on an empty queue, so the first pass finds nothing and the posts below wait
    // for a later one.
    queue().startReading();
    queue().addToQueue(simple(100));
    queue().addToQueue(simple(100));
    EXPECT_EQ(queue().queue.size(), 1u);
    // Called directly so that the pass runs at a known point, without waiting for the polling.
    queue()._loop();
    ASSERT_EQ(drawer->handled.size(), 1u);
    // The loop has taken the first message: a like one is appended, not merged into it.
    queue().addToQueue(simple(100));
    EXPECT_EQ(queue().queue.size(), 1u);
    queue()._loop();
    EXPECT_EQ(drawer->handled.size(), 2u);
}

TEST_F(QueueFixture, DrainHandsOutMessagesPostedByHandlersInTheSamePass) {
    // Posts while a pass is running: 102 and 103 go to the back of the queue, behind 101, which is
    // already waiting.
    drawer->reaction = [this](const KIVDrawerMessagePtr& m) {
        if (m->messageType == 100) {
            painter.requestDraw(simple(102));
            painter.requestDraw(simple(103));
        }
    };
    queue().addToQueue(simple(100));
    queue().addToQueue(simple(101));
    queue().startReading();  // the first pass runs at once
    // The pass goes on until the queue is empty and does not stop after the two messages it began
    // with.
    EXPECT_EQ(drawer->handledIds(), (std::vector<int>{100, 101, 102, 103}));
    EXPECT_TRUE(queue().queue.empty());
    // Later posts are picked up by the polling loop.
    painter.requestDraw(simple(101));
    // Four messages came from the first pass, so the fifth is the one posted after it.
    EXPECT_TRUE(testsupport::waitUntil([&] { return drawer->handled.size() == 5; }));
}

TEST_F(QueueFixture, FailingHandlerEndsOnlyItsOwnMessage) {
    // Must exist before startReading, since the failing message is handled and logged inside that
    // call.
    testsupport::LogCapture logs;
    drawer->reaction = [](const KIVDrawerMessagePtr& m) {
        if (m->messageType == 101) {
            throw std::runtime_error("boom");
        }
    };
    queue().addToQueue(simple(100));
    queue().addToQueue(simple(101));
    queue().addToQueue(simple(102));
    queue().startReading();
    // 101 is listed although its reaction throws, so the drawer records a message before it
    // reacts; 102 shows that the pass carried on after the exception.
    EXPECT_EQ(drawer->handledIds(), (std::vector<int>{100, 101, 102}));
    EXPECT_TRUE(logs.contains("boom"));
}

TEST_F(QueueFixture, MessageWithoutDrawerIsLoggedAndDropped) {
    testsupport::LogCapture logs;
    // The log check below looks for the type's label, which would read UNKNOWN if the table were
    // empty.
    KIVDrawerMessageType::initialize();
    // The fixture's drawer lists only 100 to 103, so no drawer takes this message. It stands in
    // front of 100 to show that it does not block what follows.
    queue().addToQueue(simple(T::drawline_doing));
    queue().addToQueue(simple(100));
    queue().startReading();
    EXPECT_EQ(drawer->handledIds(), (std::vector<int>{100}));
    EXPECT_TRUE(logs.contains("drawline_doing"));
}

TEST(FWhiteBoardPainterTest, QueueStartsOnceAndPostsBeforeItAreLost) {
    FWhiteBoardPainter painter;
    auto recording = std::make_unique<RecordingDrawer>(&painter, std::initializer_list<int>{100});
    auto* drawer = recording.get();
    painter.addDrawer(std::move(recording));
    painter.requestDraw(simple(100));  // no queue yet
    testsupport::FakeScreen screen;  // nothing on it
    // Makes the queue and starts it within the call, which is why isReading can be checked on the
    // next line without waiting.
    painter.setWhiteboardStatus(&screen);
    EXPECT_TRUE(painter.messageQueue->isReading);
    // The early post was dropped and not held back for the new queue; a caller that needs it drawn
    // must post again.
    EXPECT_TRUE(drawer->handled.empty());
    painter.requestDraw(simple(100));
    EXPECT_TRUE(testsupport::waitUntil([&] { return drawer->handled.size() == 1; }));
}

TEST(FWhiteBoardPainterTest, FirstDrawerListingTheIdWinsAlone) {
    FWhiteBoardPainter painter;
    auto first = std::make_unique<RecordingDrawer>(&painter, std::initializer_list<int>{100});
    // Both drawers list 100 but only this one lists 101, so the two messages below tell a search
    // that stops at the first match from one that tells every match.
    auto second = std::make_unique<RecordingDrawer>(&painter, std::initializer_list<int>{100, 101});
    auto* a = first.get();
    auto* b = second.get();
    painter.addDrawer(std::move(first));
    painter.addDrawer(std::move(second));
    // Goes straight to the painter without a queue; the result is true when a drawer took the
    // message.
    EXPECT_TRUE(painter.onDoingMessage(simple(100)));
    EXPECT_TRUE(painter.onDoingMessage(simple(101)));
    EXPECT_EQ(a->handledIds(), (std::vector<int>{100}));
    EXPECT_EQ(b->handledIds(), (std::vector<int>{101}));
}

// The queue knows its consumer only as two callbacks; drain hands out what waits without the pause,
// before startReading too, and a drain from inside a handler leaves the rest to the running pass.
TEST(FSimpleMessageQueueTest, DrainWithPlainCallbacks) {
    int starts = 0;
    std::vector<int> seen;
    // Lets the handler reach the queue it belongs to; it has to be set before the first message is
    // handled, because the handler dereferences it.
    FSimpleMessageQueue* self = nullptr;
    // Starts at a value other than 0, so that a nested drain which returned 0 differs from one
    // that did not run.
    int nestedDrain = -1;
    FSimpleMessageQueue q([&] { ++starts; },
                          [&](const KIVDrawerMessagePtr& m) {
                              seen.push_back(m->messageType);
                              if (m->messageType == 100) {
                                  q.addToQueue(simple(102));
                                  nestedDrain = self->drain();
                              }
                          });
    self = &q;
    EXPECT_EQ(q.drain(), 0);
    q.addToQueue(simple(100));
    q.addToQueue(simple(101));
    // The count includes 102, posted by the handler of 100 during this drain.
    EXPECT_EQ(q.drain(), 3);
    EXPECT_EQ(seen, (std::vector<int>{100, 101, 102}));
    // 101 and 102 were waiting at that moment, yet the inner call handed out nothing; this keeps
    // handlers from nesting and messages in order.
    EXPECT_EQ(nestedDrain, 0);
    // Draining leaves the start callback uncalled and isReading unchanged, so reading can still be
    // started normally afterwards.
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(q.isReading);
    q.startReading();
    // A second start does nothing, so the start callback has run once.
    q.startReading();
    EXPECT_EQ(starts, 1);
    q.addToQueue(simple(103));
    EXPECT_EQ(q.drain(), 1);
    EXPECT_EQ(seen.back(), 103);
}
