/*
 * Checks how the message queue merges waiting messages as new ones are added. Messages are posted
 * through addToQueue and the queue's contents are then read directly, so the tests depend on its
 * container being accessible and on nothing draining it in between. One test runs a table of post
 * sequences against the expected types and actions; the other checks page changes, whose payload
 * is a pair of pages rather than actions.
 */
#include <gtest/gtest.h>

#include "action/action_test_support.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_copy_msg.h"
#include "message/kiv_drawer_draw_line_msg.h"
#include "message/kiv_drawer_draw_text_msg.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/kiv_drawer_send_action_msg.h"
#include "message/kiv_page_msg.h"
#include "message/kiv_rect_erasure_msg.h"
#include "message/queue/f_simple_message_queue.h"

using namespace actiontest;
using T = KIVDrawerMessageType;

namespace {

using Actions = std::vector<FActionPtr>;

// Reduces a message to a list of actions so that one comparison serves every row. Trace and copy
// messages are tried first because their merged actions are read from getData(); the fallback
// through getAction() can yield one action at most, or an empty list when it is null.
Actions actionsOf(const KIVDrawerMessage& m) {
    if (const auto* trace = dynamic_cast<const KIVDrawerDrawTraceMsg*>(&m)) {
        return trace->getData();
    }
    if (const auto* copy = dynamic_cast<const KIVCopyMsg*>(&m)) {
        return copy->getData();
    }
    return m.getAction() ? Actions{m.getAction()} : Actions{};
}

// One scenario: the messages to post, in order, and what must remain. Names are printed on
// failure, since all rows share a single test.
struct Row {
    const char* name;
    std::vector<KIVDrawerMessagePtr> posts;
    // Front to back, each entry pairs a message type with its actions. Order matters at both
    // levels: {a, b} does not match {b, a}.
    std::vector<std::pair<int, Actions>> expected;  // the queue afterwards
};

}  // namespace

TEST(FSimpleMessageQueueTest, CoalescingTable) {
    // Both actions sit on the same page, so rows that mix a and b differ by action alone. Every
    // helper below builds a new message object per call, which means "same action" in a row is a
    // shared action pointer, not a message posted twice.
    auto page = FPage::create();
    FActionPtr a = std::make_shared<TestAction>(page);
    FActionPtr b = std::make_shared<TestAction>(page);
    auto trace = [](int type, const FActionPtr& x) {
        return std::make_shared<KIVDrawerDrawTraceMsg>(type, x);
    };
    auto line = [](int type, const FActionPtr& x) {
        return std::make_shared<KIVDrawerDrawLineMsg>(type, KIVDrawerDrawLineData{x});
    };
    auto text = [](int type, const FActionPtr& x) {
        return std::make_shared<KIVDrawerDrawTextMsg>(type, KIVDrawerDrawTextData{x});
    };
    auto send = [](const FActionPtr& x) {
        return std::make_shared<KIVDrawerSendActionMsg>(T::send_remote_action, KIVDrawerSendActionData{x});
    };
    auto copy = [](const FActionPtr& x) { return std::make_shared<KIVCopyMsg>(T::copy_end, Actions{x}); };
    auto erase = [](int type, const FActionPtr& x) { return std::make_shared<KIVRectErasureMsg>(type, x); };
    auto simple = [](int type, const FActionPtr& x) { return std::make_shared<FSimpleDrawerMsg>(type, x); };

    // Position decides many results. In the row where the recompute goes behind, the second update
    // removes the first and lands after the line message, leaving line a, update b; the last line
    // message then finds an update at the tail and is appended instead of dropped, giving three
    // entries.
    const std::vector<Row> rows = {
        {"trace drawing absorbs other strokes once, in first-post order",
         {trace(T::drawtrace_drawing, a), trace(T::drawtrace_drawing, a), trace(T::drawtrace_drawing, b),
          trace(T::drawtrace_drawing, a)},
         {{T::drawtrace_drawing, {a, b}}}},
        {"trace name label absorbs another stroke's label",
         {trace(T::drawtrace_namelabel_add, a), trace(T::drawtrace_namelabel_add, b),
          trace(T::drawtrace_namelabel_add, b)},
         {{T::drawtrace_namelabel_add, {a, b}}}},
        {"trace end after drawing is appended, two ends never merge",
         {trace(T::drawtrace_drawing, a), trace(T::drawtrace_end, a), trace(T::drawtrace_end, a)},
         {{T::drawtrace_drawing, {a}}, {T::drawtrace_end, {a}}, {T::drawtrace_end, {a}}}},
        {"shape doing of the same action is dropped, of another action kept",
         {line(T::drawline_doing, a), line(T::drawline_doing, a), line(T::drawline_doing, b)},
         {{T::drawline_doing, {a}}, {T::drawline_doing, {b}}}},
        {"shape messages of different steps stay apart",
         {line(T::drawline_doing, a), line(T::drawline_end, a)},
         {{T::drawline_doing, {a}}, {T::drawline_end, {a}}}},
        {"text messages of two actions are both kept",
         {text(T::drawtext_namelabel_add, a), text(T::drawtext_namelabel_add, b)},
         {{T::drawtext_namelabel_add, {a}}, {T::drawtext_namelabel_add, {b}}}},
        {"send of another action is never swallowed",
         {send(a), send(a), send(b)},
         {{T::send_remote_action, {a}}, {T::send_remote_action, {b}}}},
        {"copy_end concatenates", {copy(a), copy(b)}, {{T::copy_end, {a, b}}}},
        {"erasure absorbs only the same action",
         {erase(T::recterasure_doing, a), erase(T::recterasure_doing, a), erase(T::recterasure_doing, b)},
         {{T::recterasure_doing, {a}}, {T::recterasure_doing, {b}}}},
        {"an availability recompute supersedes the one waiting, whatever its action",
         {simple(T::update_clear_item_status, a), simple(T::update_clear_item_status, a),
          simple(T::update_clear_item_status, b), simple(T::update_undo_redo_item_status, a)},
         {{T::update_clear_item_status, {b}}, {T::update_undo_redo_item_status, {a}}}},
        {"the recompute goes behind what was queued after the one it supersedes",
         {simple(T::update_clear_item_status, a), line(T::drawline_doing, a), simple(T::update_clear_item_status, b),
          line(T::drawline_doing, a)},
         {{T::drawline_doing, {a}}, {T::update_clear_item_status, {b}}, {T::drawline_doing, {a}}}},
        {"only the waiting tail absorbs",
         {line(T::drawline_doing, a), simple(T::update_clear_item_status, a), line(T::drawline_doing, a)},
         {{T::drawline_doing, {a}}, {T::update_clear_item_status, {a}}, {T::drawline_doing, {a}}}},
    };
    for (const auto& row : rows) {
        // A new queue per row keeps leftovers from one scenario from merging with the next.
        FSimpleMessageQueue queue(nullptr, nullptr);
        for (const auto& m : row.posts) {
            queue.addToQueue(m);
        }
        // The size must match before indexing, as the loop below runs over the expected entries. A
        // mismatch ends the whole test, so later rows are not run.
        ASSERT_EQ(queue.queue.size(), row.expected.size()) << row.name;
        for (std::size_t i = 0; i < row.expected.size(); ++i) {
            EXPECT_EQ(queue.queue[i]->messageType, row.expected[i].first) << row.name << " #" << i;
            // Compares action pointers element by element, so a repeated, missing or reordered
            // action fails.
            EXPECT_EQ(actionsOf(*queue.queue[i]), row.expected[i].second) << row.name << " #" << i;
        }
    }
}

// Posting p1 to p2 and then p2 to p3 must leave one message going from p1 to p3. Three distinct
// pages make it visible if the intermediate p2 survives on either side.
TEST(FSimpleMessageQueueTest, PageChangeKeepsFirstOldAndLastNew) {
    auto p1 = FPage::create();
    auto p2 = FPage::create();
    auto p3 = FPage::create();
    FSimpleMessageQueue queue(nullptr, nullptr);
    queue.addToQueue(std::make_shared<KIVPageMsg>(
        T::fpage_change, std::make_shared<PageChangeData>(PageChangeData{p1, p2})));
    queue.addToQueue(std::make_shared<KIVPageMsg>(
        T::fpage_change, std::make_shared<PageChangeData>(PageChangeData{p2, p3})));
    // Guards front(), which is undefined on an empty container.
    ASSERT_EQ(queue.queue.size(), 1u);
    // The unchecked cast relies on only page messages having been posted here.
    const auto data = std::static_pointer_cast<KIVPageMsg>(queue.queue.front())->getPageData();
    EXPECT_EQ(data->oldPage, p1);
    EXPECT_EQ(data->newPage, p3);
}
