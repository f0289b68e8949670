#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "mars/mars_history_feed.h"
#include "mars/mars_port_reader.h"
#include "platform/port_record.h"
#include "platform/port_registry.h"
#include "platform/record_text.h"
#include "quor_api.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> recordBytes(const MessageContentPair& record) {
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

struct PortFixture : ::testing::Test {
    QObject receiver;
    std::vector<PortMessage> received;
    int32_t port = 0;
    const QuorApi* api = PortRegistry::api();

    void open(PortQueue::Limits limits = PortQueue::Limits()) {
        port = PortRegistry::instance().open(
            &receiver, [this](PortMessage& m) { received.push_back(std::move(m)); }, limits);
    }
    void TearDown() override { PortRegistry::instance().close(port); }
};

}  // namespace

TEST_F(PortFixture, FourThreadsPostingTenThousandMixedMessagesArriveCompleteAndInOrder) {
    open();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const std::string tag = std::to_string(t) + ":" + std::to_string(i);
                int32_t ok = 0;
                switch (i % 3) {
                    case 0: ok = api->post_event(port, "seq", tag.c_str(), 0); break;
                    case 1: ok = api->post_status(port, int64_t(t) * 1000000 + i); break;
                    default: {
                        // The texts live on this thread's stack only for the post call.
                        const std::string json = "{\"t\":" + std::to_string(t) + ",\"i\":" + std::to_string(i) + "}";
                        const char* texts[] = {json.c_str()};
                        MessageContentPair record{texts, 1, nullptr, 1};
                        const auto bytes = recordBytes(record);
                        ok = api->post_bytes(port, bytes.data(), int64_t(bytes.size()));
                    }
                }
                ASSERT_EQ(ok, 1);
            }
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == kThreads * kPerThread; }));

    std::map<int, int> next;
    for (const PortMessage& m : received) {
        int t = 0, i = 0;
        if (auto* e = std::get_if<PortEvent>(&m)) {
            std::sscanf(e->json.c_str(), "%d:%d", &t, &i);
        } else if (auto* s = std::get_if<PortStatus>(&m)) {
            t = int(s->code / 1000000);
            i = int(s->code % 1000000);
        } else {
            auto history = MarsPortReader::readHistory(std::get<PortBytes>(m).data);
            ASSERT_TRUE(history);
            ASSERT_EQ(history->envelopes.size(), 1u);
            t = history->envelopes[0]["t"];
            i = history->envelopes[0]["i"];
        }
        ASSERT_EQ(i, next[t]) << "thread " << t;
        next[t] = i + 1;
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kPerThread);
}

TEST_F(PortFixture, HistoryTextsFreedRightAfterPostingAreReadIntact) {
    open();
    const char* sources[] = {R"({"a":1})", R"({"b":[1,2.5]})"};
    char** texts = static_cast<char**>(std::malloc(2 * sizeof(char*)));
    for (int i = 0; i < 2; ++i) texts[i] = strdup(sources[i]);
    char* update = strdup(R"({"pages":[]})");
    MessageContentPair record{texts, 2, update, 0};
    auto bytes = recordBytes(record);
    ASSERT_EQ(api->post_bytes(port, bytes.data(), int64_t(bytes.size())), 1);
    // The library reuses its memory at once.
    for (int i = 0; i < 2; ++i) {
        std::memset(texts[i], 'x', std::strlen(texts[i]));
        std::free(texts[i]);
    }
    std::memset(update, 'x', std::strlen(update));
    std::free(update);
    std::free(texts);
    bytes.assign(bytes.size(), 0xEE);

    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
    auto history = MarsPortReader::readHistory(std::get<PortBytes>(received[0]).data);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->fetchType, 0);
    ASSERT_EQ(history->envelopes.size(), 2u);
    EXPECT_EQ(history->envelopes[0].dump(), R"({"a":1})");
    EXPECT_EQ(history->envelopes[1].dump(), R"({"b":[1,2.5]})");
    EXPECT_EQ(history->status.dump(), R"({"pages":[]})");
}

TEST_F(PortFixture, ShortRecordIsRefusedWithItsLog) {
    open();
    std::vector<uint8_t> bytes(31, 0);
    ASSERT_EQ(api->post_bytes(port, bytes.data(), 31), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
    testsupport::LogCapture log;
    EXPECT_FALSE(MarsPortReader::readHistory(std::get<PortBytes>(received[0]).data));
    EXPECT_TRUE(log.contains("Invalid message length: 31"));
}

TEST_F(PortFixture, AbsurdCountsAreRefusedAtPostTime) {
    open();
    const char* one[] = {"{}"};
    for (int64_t count : {int64_t(-1), PortRegistry::kMaxSyncCount + 1, INT64_MIN}) {
        const auto bytes = recordBytes(MessageContentPair{one, count, nullptr, 0});
        EXPECT_EQ(api->post_bytes(port, bytes.data(), int64_t(bytes.size())), 0) << count;
    }
    EXPECT_EQ(api->post_bytes(port, nullptr, 32), 0);
    EXPECT_EQ(api->post_event(port, nullptr, "{}", 0), 0);
}

// A record one byte past the limit is refused before it is copied, alone: an event at post time,
// a text or the status of a history when it is read, the rest of the history with it.
TEST_F(PortFixture, RecordsPastTheByteLimitAreRefusedOneByOne) {
    open();
    testsupport::LogCapture log;
    const std::string atLimit = "{}" + std::string(RecordText::kMaxBytes - 2, ' ');
    const std::string past = atLimit + " ";
    EXPECT_EQ(api->post_event(port, "syncActionData", past.c_str(), 0), 0);
    EXPECT_TRUE(log.contains("Refused event syncActionData: more than 16777216 bytes"));
    EXPECT_EQ(api->post_event(port, "syncActionData", atLimit.c_str(), 0), 1);

    const char* texts[] = {R"({"id":1})", past.c_str(), atLimit.c_str(), R"({"id":2})"};
    const auto bytes = recordBytes(MessageContentPair{texts, 4, past.c_str(), 0});
    ASSERT_EQ(api->post_bytes(port, bytes.data(), int64_t(bytes.size())), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(std::get<PortEvent>(received[0]).json.size(), RecordText::kMaxBytes);
    const auto& copied = std::get<PortBytes>(received[1]);
    // Only what is kept was copied.
    EXPECT_LT(copied.arena->bytes(), RecordText::kMaxBytes + 4096);
    auto history = MarsPortReader::readHistory(copied.data, copied.arena.get());
    ASSERT_TRUE(history);
    ASSERT_EQ(history->envelopes.size(), 3u);
    EXPECT_EQ(history->envelopes[0]["id"], 1);
    EXPECT_TRUE(history->envelopes[1].empty());
    EXPECT_EQ(history->envelopes[2]["id"], 2);
    EXPECT_TRUE(history->status.empty());
    EXPECT_TRUE(log.contains("Error parsing sync content at index 1: record refused: more than 16777216 bytes"));
    EXPECT_TRUE(log.contains("Error parsing update content: record refused: more than 16777216 bytes"));
}

TEST_F(PortFixture, BadEntriesAreSkippedAndAMissingArrayRefused) {
    open();
    const char* texts[] = {R"({"id":1})", nullptr, "not json", "[1]", R"({"id":2})"};
    auto bytes = recordBytes(MessageContentPair{texts, 5, nullptr, 1});
    ASSERT_EQ(api->post_bytes(port, bytes.data(), int64_t(bytes.size())), 1);
    bytes = recordBytes(MessageContentPair{nullptr, 3, nullptr, 0});
    ASSERT_EQ(api->post_bytes(port, bytes.data(), int64_t(bytes.size())), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 2; }));

    testsupport::LogCapture log;
    auto history = MarsPortReader::readHistory(std::get<PortBytes>(received[0]).data);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->envelopes.size(), 2u);
    EXPECT_EQ(history->envelopes[0]["id"], 1);
    EXPECT_EQ(history->envelopes[1]["id"], 2);
    EXPECT_TRUE(log.contains("Skipped empty sync content at index 1"));
    EXPECT_TRUE(log.contains("Error parsing sync content \"not json\""));
    EXPECT_TRUE(history->status.empty());

    EXPECT_FALSE(MarsPortReader::readHistory(std::get<PortBytes>(received[1]).data));
    EXPECT_TRUE(log.contains("Invalid syncContents pointer with count 3"));
}

TEST_F(PortFixture, FullClosedOrUnknownPortsRefuse) {
    open(PortQueue::Limits{2, 1 << 20});
    EXPECT_EQ(api->post_status(port, 1), 1);
    EXPECT_EQ(api->post_status(port, 2), 1);
    EXPECT_EQ(api->post_status(port, 3), 0);
    EXPECT_EQ(api->post_status(port + 1000, 1), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(api->post_status(port, 4), 1);  // room again once drained

    auto other = std::make_unique<QObject>();
    const int32_t second = PortRegistry::instance().open(other.get(), [](PortMessage&) {});
    other.reset();  // a destroyed receiver closes its port
    EXPECT_EQ(api->post_status(second, 1), 0);
    PortRegistry::instance().close(second);
}

TEST_F(PortFixture, AnErrorInOneMessageDoesNotStopTheNext) {
    int handled = 0;
    port = PortRegistry::instance().open(&receiver, [&](PortMessage& m) {
        ++handled;
        if (std::get<PortStatus>(m).code == 1) throw std::runtime_error("bad record");
    });
    testsupport::LogCapture log;
    api->post_status(port, 1);
    api->post_status(port, 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return handled == 2; }));
    EXPECT_TRUE(log.contains("Unhandled error in port message: bad record"));
}

TEST(MarsPortReader, EventTextThatIsNoObjectBecomesAnEmptyObject) {
    testsupport::LogCapture log;
    struct Case {
        std::string json;
        std::string object;
        bool logsError;
    } cases[] = {{"", "{}", false}, {R"({"ws_w":3})", R"({"ws_w":3})", false}, {"[1,2]", "{}", true}, {"{", "{}", true}};
    for (const Case& c : cases) {
        log.clear();
        const MarsNativeEvent e = MarsPortReader::readEvent(PortEvent{"updateCanvasSize", c.json, true});
        EXPECT_EQ(e.object.dump(), c.object) << c.json;
        EXPECT_EQ(log.contains("Error parsing update content: "), c.logsError) << c.json;
        EXPECT_TRUE(log.contains(QString::fromStdString("Callback received: updateCanvasSize, " + c.json + ", true")));
    }
    // A long record is read whole but quoted by its start and its length, cut between characters.
    log.clear();
    const std::string text = R"({"t":")" + std::string(4089, 'x') + "\u767d" + std::string(10000, 'y') + R"("})";
    const std::string utf8 = ordered_json::parse(text).dump();
    const MarsNativeEvent e = MarsPortReader::readEvent(PortEvent{"syncActionData", utf8, false});
    EXPECT_TRUE(e.object.dump() == utf8);
    ASSERT_EQ(log.lines().size(), 1);
    const QString line = log.lines().front();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Callback received: syncActionData, {\"t\":\"xxx")));
    EXPECT_TRUE(line.endsWith(QStringLiteral("x... (%1 bytes), false").arg(utf8.size()))) << line.left(80).toStdString();
    EXPECT_LT(line.size(), 4200);
}

TEST_F(PortFixture, ATurnHandlesMessagesForItsBudgetThenLetsOtherEventsIn) {
    struct Case {
        std::chrono::microseconds budget;
        std::vector<std::string> order;
    } cases[] = {
        // Spent by the first message: work it queued runs before the next message.
        {std::chrono::microseconds(0), {"m1", "other", "m2", "m3", "m4"}},
        // A burst within the budget is handled in one turn.
        {std::chrono::seconds(60), {"m1", "m2", "m3", "m4", "other"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> order;
        PortQueue::Limits limits;
        limits.turnBudget = c.budget;
        port = PortRegistry::instance().open(
            &receiver,
            [&](PortMessage& m) {
                const int64_t code = std::get<PortStatus>(m).code;
                order.push_back("m" + std::to_string(code));
                if (code == 1) QMetaObject::invokeMethod(&receiver, [&] { order.push_back("other"); }, Qt::QueuedConnection);
            },
            limits);
        for (int code = 1; code <= 4; ++code) api->post_status(port, code);
        ASSERT_TRUE(testsupport::waitUntil([&] { return order.size() == 5; }));
        EXPECT_EQ(order, c.order) << c.budget.count();
        PortRegistry::instance().close(port);
    }
}

namespace {

// Texts around the size from which the port reads them where it copies them.
struct ReadCase {
    const char* name;
    std::string text;
    bool readWhereCopied;
};

std::vector<ReadCase> readCases() {
    const std::size_t big = PortRecord::kReadWhereCopiedBytes;
    // An object of `bytes` bytes, padded with spaces.
    const auto padded = [](std::string text, std::size_t bytes) {
        text.insert(text.size() - 1, bytes - text.size(), ' ');
        return text;
    };
    return {
        {"small", R"({"s":1})", false},
        {"just under", padded(R"({"u":[1,2]})", big - 1), false},
        {"just over", padded(R"({"o":[1,2]})", big), true},
        {"past a limit", "{\"l\":" + testsupport::jsonOfZeros(RecordText::kMaxListLength + 1) + "}", true},
        {"no object", padded("[1, 2]", big + 10), true},
        {"malformed", padded(R"({"m":[1,2})", big + 10), true},
    };
}

// What the board's thread makes of the message, with the log lines it writes.
template <class Take>
std::pair<std::string, QStringList> taken(Take take) {
    testsupport::LogCapture log;
    const std::string what = take();
    return {what, log.lines()};
}

}  // namespace

// Big texts are read by the posting thread; the board's thread gets the same records (or
// refusals) and writes the same log lines as if it had read them itself, in posting order.
TEST_F(PortFixture, BigTextsAreReadWhereCopiedAndTakenAsTheBoardWouldReadThem) {
    port = PortRegistry::instance().open(
        &receiver, [this](PortMessage& m) { received.push_back(std::move(m)); }, PortQueue::Limits(),
        MarsPortReader::readWhereCopied);
    const std::vector<ReadCase> cases = readCases();
    std::vector<const char*> texts;
    std::thread poster([&] {
        for (const ReadCase& c : cases) ASSERT_EQ(api->post_event(port, "syncActionData", c.text.c_str(), 0), 1);
        for (const ReadCase& c : cases) texts.push_back(c.text.c_str());
        MessageContentPair record{texts.data(), int64_t(texts.size()), nullptr, 0};
        const auto bytes = recordBytes(record);
        // Twice: one to look into, one for the feed.
        for (int i = 0; i < 2; ++i) ASSERT_EQ(api->post_bytes(port, bytes.data(), int64_t(bytes.size())), 1);
    });
    poster.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == cases.size() + 2; }));

    const auto read = [](PortEvent e) { return MarsPortReader::readEvent(std::move(e)).object.dump(); };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ReadCase& c = cases[i];
        auto& event = std::get<PortEvent>(received[i]);
        EXPECT_EQ(event.json, c.text) << c.name;
        EXPECT_EQ(event.read.has_value(), c.readWhereCopied) << c.name;
        PortEvent unread{event.kind, event.json, event.flag};
        EXPECT_EQ(taken([&] { return read(std::move(event)); }), taken([&] { return read(std::move(unread)); }))
            << c.name;
    }

    // The history's big texts too, entry by entry, through the feed the board joins with.
    auto& looked = std::get<PortBytes>(received[cases.size()]);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(looked.arena->takeRead(i).has_value(), cases[i].readWhereCopied) << cases[i].name;
    const auto feedOf = [](PortBytes& bytes) {
        std::string all;
        auto feed = MarsHistoryFeed::read(bytes);
        while (auto envelope = feed->next()) all += envelope->dump() + "\n";
        return all;
    };
    auto& history = std::get<PortBytes>(received.back());
    // Without the port's copies the feed copies and reads every text itself.
    PortBytes unread{history.data, nullptr};
    const auto byBoard = taken([&] { return feedOf(unread); });
    const auto fromPort = taken([&] { return feedOf(history); });
    EXPECT_EQ(fromPort, byBoard);
    EXPECT_NE(fromPort.first.find(R"({"o":[1,2]})"), std::string::npos);
}

// The queue's budget counts the records read where copied, not only their texts.
TEST_F(PortFixture, ARecordReadWhereCopiedCountsWhatItHoldsAgainstTheBudget) {
    const std::string text = "{\"l\":" + testsupport::jsonOfZeros(100000) + "}";
    PortQueue::Limits limits;
    // Room for the text four times over: the list of zeros takes eight times its text.
    limits.maxBytes = 4 * text.size();
    port = PortRegistry::instance().open(
        &receiver, [this](PortMessage& m) { received.push_back(std::move(m)); }, limits,
        MarsPortReader::readWhereCopied);
    testsupport::LogCapture log;
    EXPECT_EQ(api->post_event(port, "syncActionData", text.c_str(), 0), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Port %1 full, dropped 1 message(s)").arg(port)));
    const char* texts[] = {text.c_str()};
    const auto bytes = recordBytes(MessageContentPair{texts, 1, nullptr, 0});
    EXPECT_EQ(api->post_bytes(port, bytes.data(), int64_t(bytes.size())), 0);
    EXPECT_EQ(api->post_event(port, "syncActionData", R"({"small":1})", 0), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
}
