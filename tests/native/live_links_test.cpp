// The rules of the rooms that pump the live links, reply by reply and without a server: what the
// replica acker confirms, asks again or counts again; what the record sender does with each
// verdict on a batch; what the live reader hands the board and when it reads next; and what each
// notice means for the session.
#include <gtest/gtest.h>

#if __has_include("replica_acker.h")
#include "live_reader.h"
#include "notice_listener.h"
#include "record_sender.h"
#include "replica_acker.h"
#include "resp_text.h"
#include "room_fakes.h"

using nativetest::bulk;
using nativetest::entry;
using nativetest::FakeBoard;
using nativetest::FakeCourse;
using nativetest::resp;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// The third field, "me", is only a sender name for the append. The tests that compare senders use
// the random id from member.client() instead.
const LogWriter::Keys kKeys{"wb:{s}:log", "wb:{s}:status", "me", "wb:{s}:seqs"};

// What every room of the session is composed with, on a session whose node is 127.0.0.1:7000.
struct Rooms {
    // The route is both reset to and settled on the same node, so a test starts with a known
    // session node and a later change of route.node() comes from the reply under test.
    Rooms() {
        route.reset(RedisEndpoint{"127.0.0.1", 7000});
        route.settle(RedisEndpoint{"127.0.0.1", 7000});
        member.set("42", 1, "s");
    }
    // `n` records one at a time, each stored by its own call of the append script.
    void storeRecords(int n) {
        // Stored records stay queued: after storeRecords(5) the queue still holds five, and it
        // shrinks only when the acker confirms or releases them. That is why the tests can read
        // the acker's decision from writer.queued().
        for (int i = 0; i < n; ++i) writer.queue("syncActionData", "{}");
        for (int i = 0; i < n; ++i) {
            (void)writer.begin(kKeys, "0-0");
            // An ASSERT in a helper leaves only the helper, not the calling test, so after a
            // failure here the caller goes on with fewer stored records.
            ASSERT_EQ(writer.take(resp("*1\r\n$3\r\n1-0\r\n")), LogWriter::Verdict::stored);
        }
    }
    // A life in an outage whose live reader already answered: a write ends it.
    void outageAwaitingAWrite(Clock::time_point now) {
        // The order builds the outage step by step: a running life, a network failure, links up
        // again, then an answered read. provenBack() stays false until a write is also proven,
        // which lets a test see whether a reply counted as one.
        life.start(now);
        life.failed("x", SessionCourse::Trouble::network, now);
        life.linked(false);
        life.read(now);
    }

    // Members are built in this order and destroyed in reverse. commands and acker are constructed
    // with the rooms above them, so they must stay below course, route, member, writer and life.
    FakeCourse course;
    FakeBoard board;
    SessionRoute route;
    SessionMember member;
    LogWriter writer{1};
    LogReader reader;
    SessionCopy copy;
    SessionLife life{[](int64_t) {}, [](const std::string&) {}};
    CommandLink commands{course, route, member};
    ReplicaAcker acker{course, route, writer, commands, life, member};
};

std::vector<std::string> none() { return {}; }

}  // namespace

// An ask is a SET followed by a WAIT, and their replies are matched to the asks in order. A
// confirmed ask releases the records up to its number: the first ask covers 3 of the five, leaving
// 2, and the second covers 5, leaving 0. Times are passed in as values, so no case has to sleep.
TEST(ReplicaAcker, EachAnswerConfirmsAsksAgainLaterOrCountsTheReplicas) {
    using Step = ReplicaAcker::Step::Kind;
    constexpr int kSet = ReplicaAcker::kSet, kWait = ReplicaAcker::kWait;
    struct Case {
        const char* what;
        // The list's length decides how many asks go out. An empty one leaves the acker with
        // nothing outstanding, so the next reply has no ask to belong to.
        std::vector<int> asks;  // ms after t0 at which the asks for records up to 3, then 5, went
        std::vector<std::pair<int, std::string>> replies;
        // All replies of a case arrive at this one moment. Together with the ask's time it tells a
        // WAIT that ran its full time from one that came back early.
        int answeredMs;           // when the replies arrived
        Step last;                // the step of the last reply
        std::size_t queuedAfter;  // of the five stored records
        int againMs;              // when an ask goes again, -1: none waits
        std::vector<std::string> told;
    };
    const std::string ok = "+OK\r\n";
    // The pause runs from when the ask went out, not from its answer: asked at 0 and answered with
    // no replica at 10, it goes again at 1000. Two spoiled asks from 0 and 200 merge into one at
    // 1200, which is 200 plus 1000. Only a zero that took the full 1000 ms asks for a recount. A
    // SET that met ASK or TRYAGAIN spoils its ask, so the ":1" of the WAIT behind it releases
    // nothing.
    const std::vector<Case> cases{
        {"a replica confirmed", {0}, {{kSet, ok}, {kWait, ":1\r\n"}}, 900, Step::more, 2, -1, none()},
        {"both asks confirmed",
         {0, 10},
         {{kSet, ok}, {kWait, ":1\r\n"}, {kSet, ok}, {kWait, ":2\r\n"}},
         900,
         Step::more,
         0,
         -1,
         none()},
        {"no replica in WAIT's whole time",
         {0},
         {{kSet, ok}, {kWait, ":0\r\n"}},
         1000,
         Step::recount,
         5,
         -1,
         none()},
        {"none, answered at once: asked again after the pause, not in a loop",
         {0},
         {{kSet, ok}, {kWait, ":0\r\n"}},
         10,
         Step::more,
         5,
         1000,
         none()},
        {"its write met ASK while the slot migrates: a later WAIT proves nothing",
         {0},
         {{kSet, "-ASK 12 127.0.0.1:7001\r\n"}, {kWait, ":1\r\n"}},
         10,
         Step::more,
         5,
         1000,
         none()},
        {"its write met TRYAGAIN",
         {0},
         {{kSet, "-TRYAGAIN Multiple keys\r\n"}, {kWait, ":1\r\n"}},
         10,
         Step::more,
         5,
         1000,
         none()},
        {"two spoiled asks go again once, after the later one's pause",
         {0, 200},
         {{kSet, "-TRYAGAIN x\r\n"}, {kWait, ":1\r\n"}, {kSet, "-TRYAGAIN x\r\n"}, {kWait, ":1\r\n"}},
         300,
         Step::more,
         5,
         1200,
         none()},
        {"the slot moved",
         {0},
         {{kSet, "-MOVED 12 127.0.0.1:7001\r\n"}},
         10,
         Step::stop,
         5,
         -1,
         {"follow: the session's slot moved to 127.0.0.1:7001"}},
        {"the write refused",
         {0},
         {{kSet, "-OOM command not allowed\r\n"}},
         10,
         Step::stop,
         5,
         -1,
         {"judge: OOM command not allowed"}},
        {"SET answered with an integer",
         {0},
         {{kSet, ":1\r\n"}},
         10,
         Step::stop,
         5,
         -1,
         {"lost: the server answered SET with an integer"}},
        {"WAIT answered with a string",
         {0},
         {{kSet, ok}, {kWait, "$1\r\n1\r\n"}},
         10,
         Step::stop,
         5,
         -1,
         {"lost: the server answered WAIT with a string"}},
        {"WAIT refused",
         {0},
         {{kSet, ok}, {kWait, "-NOPERM no\r\n"}},
         10,
         Step::stop,
         5,
         -1,
         {"judge: NOPERM no"}},
        {"an answer to no ask",
         {},
         {{kWait, ":1\r\n"}},
         10,
         Step::stop,
         5,
         -1,
         {"lost: the server answered the replica's confirmation with an integer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rooms r;
        r.storeRecords(5);
        r.acker.setReplicas(1);
        const auto t0 = Clock::now();
        // The record numbers the two asks cover. The second includes the first's records, so
        // confirming it alone would be enough for all five.
        const uint64_t seqs[] = {3, 5};
        for (std::size_t i = 0; i < c.asks.size(); ++i) r.acker.asked(seqs[i], t0 + milliseconds(c.asks[i]));
        ReplicaAcker::Step step;
        // Each reply changes the acker, but only the last step is kept for comparison; what the
        // earlier ones did shows in the queue and in the told lines.
        for (const auto& [tag, wire] : c.replies)
            step = r.acker.take(tag, resp(wire), t0 + milliseconds(c.answeredMs));
        EXPECT_EQ(step.kind, c.last);
        if (c.last == Step::recount) {
            // The recount carries the number of the ask that found no replica, here the first one,
            // so the caller knows which records are still to be settled.
            EXPECT_EQ(step.seq, 3u);
        }
        EXPECT_EQ(r.writer.queued(), c.queuedAfter);
        // nextDue gives back the limit it was handed when nothing is due before it. A limit an
        // hour away therefore shows that no ask is waiting.
        const auto far = t0 + std::chrono::hours(1);
        EXPECT_EQ(r.acker.nextDue(far), c.againMs < 0 ? far : t0 + milliseconds(c.againMs));
        EXPECT_EQ(r.course.told, c.told);
    }
}

// With no replica there is nothing to wait for, so the record leaves the queue at once, relayed or
// not. With a replica, a relayed record stays queued, because no replica of the session's node can
// vouch for what the importing node stored.
TEST(ReplicaAcker, StoredRecordsWaitForAReplicaOnlyWhereTheNodeHasOne) {
    struct Case {
        int replicas;
        bool relayed;  // stored on the importing node of a migrating slot
        std::size_t queuedAfter;
    };
    for (const Case& c : {Case{0, false, 0}, Case{0, true, 0}, Case{1, true, 1}}) {
        SCOPED_TRACE(std::to_string(c.replicas) + (c.relayed ? " relayed" : ""));
        Rooms r;
        r.storeRecords(1);
        // The count must be set before stored() is called, since stored() decides by it whether
        // the records may go.
        r.acker.setReplicas(c.replicas);
        r.outageAwaitingAWrite(Clock::now());
        r.acker.stored(1, c.relayed);
        EXPECT_EQ(r.writer.queued(), c.queuedAfter);
        EXPECT_FALSE(r.acker.busy());  // a relayed batch is looked for in the log, not asked of a replica
        EXPECT_TRUE(r.course.told.empty());
        // What is delivered proves that writes go in (records a reconnect found in the log included).
        EXPECT_EQ(r.life.provenBack(), c.queuedAfter == 0);
    }
    // A replica's confirmation does the same.
    Rooms r;
    // This part goes through asked() and the two replies instead of stored(), to show that the
    // proof of a working write comes with the confirmation.
    r.storeRecords(1);
    r.acker.setReplicas(1);
    const auto t0 = Clock::now();
    r.outageAwaitingAWrite(t0);
    r.acker.asked(1, t0);
    (void)r.acker.take(ReplicaAcker::kSet, resp("+OK\r\n"), t0);
    // The SET's OK alone proves nothing yet: the record is released, and the outage ends, only
    // with WAIT's answer.
    EXPECT_FALSE(r.life.provenBack());
    (void)r.acker.take(ReplicaAcker::kWait, resp(":1\r\n"), t0 + milliseconds(10));
    EXPECT_EQ(r.writer.queued(), 0u);
    EXPECT_TRUE(r.life.provenBack());
}

// Each case puts one batch in flight during an outage that only a write can end. The verdict then
// shows in four places: whether the outage ended, whether the record is still queued, when the
// batch goes again and what the course was told.
TEST(RecordSender, EachVerdictOnABatchSendsItAgainMovesTheSessionOrEndsTheRound) {
    struct Case {
        const char* what;
        const char* wire;  // the append script's reply for a lone record
        bool relayed;      // the batch went to the importing node
        // Decides what a stored batch does to the queue. Without a replica it empties; the relayed
        // case has one, so its record stays queued although the write already counts as proof.
        int replicas;
        bool wrote;  // the write proved the session works
        std::size_t queuedAfter;
        // Milliseconds after t0. A slot in transition gives 100, a pause before the next try. A
        // refusal or a move gives 0: the batch is ready at once, and the course has been told what
        // happened.
        int againMs;  // the same batch goes again then; -1: not ready to go
        std::vector<std::string> told;
        const char* node;  // the session's node after it
    };
    const char* here = "127.0.0.1:7000";
    const std::vector<Case> cases{
        {"stored, the node has no replica", "*1\r\n$3\r\n1-0\r\n", false, 0, true, 0, -1, none(), here},
        {"stored on the importing node", "*1\r\n$3\r\n1-0\r\n", true, 1, true, 1, -1, none(), here},
        {"half migrated", "-TRYAGAIN Multiple keys\r\n", false, 0, false, 1, 100, none(), here},
        {"the slot moved",
         "-MOVED 12 127.0.0.1:7001\r\n",
         false,
         0,
         false,
         1,
         0,
         {"follow: the session's slot moved to 127.0.0.1:7001"},
         "127.0.0.1:7001"},
        {"the importing node sends it back while the slot settles", "-ASK 12 127.0.0.1:7000\r\n", true, 0,
         false, 1, 100, none(), here},
        {"the slot moved while relayed",
         "-MOVED 12 127.0.0.1:7001\r\n",
         true,
         0,
         false,
         1,
         0,
         {"follow: the session's slot moved to 127.0.0.1:7001"},
         "127.0.0.1:7001"},
        {"refused",
         "-OOM command not allowed\r\n",
         false,
         0,
         false,
         1,
         0,
         {"judge: OOM command not allowed"},
         here},
        {"the append answered with an integer",
         ":1\r\n",
         false,
         0,
         false,
         1,
         -1,
         {"lost: the server answered the append with an integer"},
         here},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rooms r;
        // The sender works on the same rooms the checks read, and is declared after them so that
        // it is destroyed first.
        RecordSender sender(r.course, r.route, r.writer, r.reader, r.life, r.acker, r.member);
        const auto t0 = Clock::now();
        // A read is already answered here, so provenBack() can turn true only through the verdict
        // on the batch.
        r.outageAwaitingAWrite(t0);
        r.acker.setReplicas(c.replicas);
        sender.resume(t0);
        r.writer.queue("syncActionData", "{}");
        // begin() puts the record in flight, which take() needs in order to match the reply to a
        // batch. A lone record must give exactly one command, as the reply under test answers just
        // one.
        ASSERT_EQ(r.writer.begin(kKeys, "0-0").size(), 1u);
        sender.take(resp(c.wire), c.relayed, t0);
        EXPECT_EQ(r.life.provenBack(), c.wrote);
        EXPECT_EQ(r.writer.queued(), c.queuedAfter);
        const auto far = t0 + std::chrono::hours(1);
        EXPECT_EQ(sender.nextDue(far), c.againMs < 0 ? far : t0 + milliseconds(c.againMs));
        EXPECT_EQ(r.course.told, c.told);
        // Read from the route rather than from the told lines: following a move must change where
        // the next batch goes, not just report it.
        EXPECT_EQ(r.route.node()->address(), c.node);
    }
    // A reply with no batch in flight is the server's fault.
    Rooms r;
    // Fresh rooms with nothing queued and no begin(), so even a plain OK has no batch to answer.
    // It ends the link as lost, and the line quotes the reply itself.
    RecordSender sender(r.course, r.route, r.writer, r.reader, r.life, r.acker, r.member);
    sender.take(resp("+OK\r\n"), false, Clock::now());
    EXPECT_EQ(r.course.told, std::vector<std::string>{"lost: a reply to no write: the status 'OK'"});
}

namespace {

// Shapes an XREAD answer for one stream: an outer array of one, holding the pair of key and entry
// list. The entries must already be encoded, as entry() returns them, because only their count is
// added here.
std::string xread(const std::vector<std::string>& entries) {
    std::string out = "*1\r\n*2\r\n" + bulk("wb:{s}:log") + "*" + std::to_string(entries.size()) + "\r\n";
    for (const auto& e : entries) out += e;
    return out;
}

}  // namespace

// One answer is taken per case, after an optional earlier one. The checks cover what the board is
// handed, where reading goes on, when the next read is due and whether the round continues.
TEST(LiveReader, EachAnswerHandsOverThePeersEntriesAndSaysWhenToReadNext) {
    struct Case {
        const char* what;
        // Changes how an empty answer is read. Before any proof, nothing at 10 ms leads to the
        // next read at 10 ms. After it, the same answer waits until 2000 ms, the end of the block,
        // so that an early return can't become a tight loop.
        bool provenBefore;  // a read had its answer since the links came up
        int armedMs, answeredMs;
        std::string wire;
        // Milliseconds after t0, compared only when the reader goes on. The stopping cases carry 0
        // here and it is not looked at.
        int nextMs;  // when the next read goes
        std::vector<std::string> events;
        const char* lastId;
        std::vector<std::string> told;
        // Filled by an ASK: the reader remembers the other node for its next read while the
        // session's route stays as it is and the course is told nothing.
        const char* importing;  // where the log is read next, "" on the session's node
    };
    const std::string peerAction = entry("5-1", "peer", "1", "syncActionData", "{\"n\":1}");
    // Its sender is rewritten below to this connection's real id. It sits between two peer
    // entries, so the case shows that it is skipped without stopping the ones behind it.
    const std::string ownAction = entry("5-2", "me", "9", "syncActionData", "{\"n\":2}");
    const std::string peerSize = entry("5-3", "peer", "2", "updateCanvasSize", "{\"w\":3}");
    // The entry cases read on at once, from the last id in the answer: 5-3 in the first, although
    // 5-2 was our own. TRYAGAIN at 10 ms adds 100 and gives 110. Errors leave the last id at 0-0,
    // so no entry is passed over by the next read. MOVED, a refusal and an unknown shape each stop
    // the round with one told line.
    const std::vector<Case> cases{
        {"the peers' entries, not our own",
         false,
         0,
         30,
         xread({peerAction, ownAction, peerSize}),
         30,
         {"syncActionData {\"n\":1}", "updateCanvasSize {\"w\":3}"},
         "5-3",
         none(),
         ""},
        {"the first read's nothing", false, 0, 10, "*-1\r\n", 10, none(), "0-0", none(), ""},
        {"a block that came back at once with nothing waits out its time", true, 0, 10, "*-1\r\n", 2000,
         none(), "0-0", none(), ""},
        {"a block that ran its time", true, 0, 2000, "*-1\r\n", 2000, none(), "0-0", none(), ""},
        {"a block cut short by an entry",
         true,
         0,
         10,
         xread({peerAction}),
         10,
         {"syncActionData {\"n\":1}"},
         "5-1",
         none(),
         ""},
        {"the log went ahead to the importing node", true, 0, 10, "-ASK 12 127.0.0.1:7001\r\n", 10, none(),
         "0-0", none(), "127.0.0.1:7001"},
        {"half migrated", true, 0, 10, "-TRYAGAIN Multiple keys\r\n", 110, none(), "0-0", none(), ""},
        {"the slot moved",
         true,
         0,
         10,
         "-MOVED 12 127.0.0.1:7001\r\n",
         0,
         none(),
         "0-0",
         {"follow: the session's slot moved to 127.0.0.1:7001"},
         ""},
        {"refused", true, 0, 10, "-NOPERM no\r\n", 0, none(), "0-0", {"judge: NOPERM no"}, ""},
        {"an answer of another shape",
         true,
         0,
         10,
         "*2\r\n:1\r\n:2\r\n",
         0,
         none(),
         "0-0",
         {"lost: the server answered XREAD with an array of 2"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rooms r;
        LiveReader live(r.course, r.route, r.reader, r.copy, r.life, r.board.port, r.member);
        const auto t0 = Clock::now();
        // The reverse of outageAwaitingAWrite: here the write is proven first, so only a good
        // answer to a read is left to end the outage.
        r.life.start(t0);
        r.life.failed("x", SessionCourse::Trouble::network, t0);
        r.life.linked(false);
        r.life.wrote(t0);
        live.resume(t0);
        // An empty answer is enough as proof. It is given before armed(), so the timing of the
        // read under test starts afresh.
        if (c.provenBefore) {
            ASSERT_TRUE(live.take(resp("*-1\r\n"), RedisEndpoint{"127.0.0.1", 7000}, t0));
        }
        // Marks when the read went out; the remaining block time is counted from here, not from
        // the answer.
        live.armed(t0 + milliseconds(c.armedMs));
        // Our own records carry this connection's id, which is random: "me" stands for it.
        std::string wire = c.wire;
        // The whole bulk string is swapped, its length included, because the real id is longer
        // than two characters and a stale length would break the reply. Each round searches from
        // the start until no "me" is left.
        for (std::size_t at; (at = wire.find(bulk("me"))) != std::string::npos;)
            wire.replace(at, bulk("me").size(), bulk(r.member.client()));
        const bool goesOn =
            live.take(resp(wire), RedisEndpoint{"127.0.0.1", 7000}, t0 + milliseconds(c.answeredMs));
        // Going on and telling the course exclude each other: a reader that stops has said why,
        // and one that continues has said nothing.
        EXPECT_EQ(goesOn, c.told.empty());
        EXPECT_TRUE(r.life.provenBack());  // any good answer, or the first one before, proved the reader
        // A stopped reader's next time is not compared, since its round is over.
        if (goesOn) {
            EXPECT_EQ(live.nextDue(t0 + std::chrono::hours(1)), t0 + milliseconds(c.nextMs));
        }
        EXPECT_EQ(r.board.posted.events, c.events);
        EXPECT_EQ(r.reader.lastId(), c.lastId);
        EXPECT_EQ(r.course.told, c.told);
        EXPECT_EQ(live.importing() ? live.importing()->address() : "", c.importing);
    }
}

// The board skips our own entries, but the copy can't: re-seeding an empty server from a copy
// without them would lose everything this board wrote.
TEST(LiveReader, TheCopyKeptForReSeedingHasEveryEntryOursToo) {
    Rooms r;
    LiveReader live(r.course, r.route, r.reader, r.copy, r.life, r.board.port, r.member);
    const auto now = Clock::now();
    ASSERT_TRUE(live.take(resp(xread({entry("5-1", r.member.client(), "1", "syncActionData", "{}"),
                                      entry("5-2", "peer", "1", "updateWbStatus", "{\"cp\":0}"),
                                      entry("5-3", "peer", "2", "syncActionData", "{}")})),
                          RedisEndpoint{"127.0.0.1", 7000}, now));
    // Two actions, 5-1 of our own and 5-3 of the peer. The status at 5-2 is kept apart and with
    // its id, and doesn't add to the count.
    EXPECT_EQ(r.copy.actions(), 2u);
    ASSERT_TRUE(r.copy.status());
    EXPECT_EQ(r.copy.status()->id, "5-2");
}

// A log that holds a record twice (written before the append script, or by an older library):
// the board is handed it once, in one read or across reads, and so is the copy kept for re-seeding;
// the same number from another sender, or a record without one, is a record of its own.
TEST(LiveReader, ARecordTheLogHoldsTwiceIsHandedOverOnce) {
    Rooms r;
    LiveReader live(r.course, r.route, r.reader, r.copy, r.life, r.board.port, r.member);
    const auto now = Clock::now();
    const RedisEndpoint node{"127.0.0.1", 7000};
    // A record is known by its sender and number together, not by its log id. So 5-3 repeats 5-1
    // and is dropped, while 5-4 has the number 1 again but comes from another sender and goes
    // through.
    ASSERT_TRUE(live.take(resp(xread({entry("5-1", "peer", "1", "syncActionData", "{\"n\":1}"),
                                      entry("5-2", "peer", "2", "syncActionData", "{\"n\":2}"),
                                      entry("5-3", "peer", "1", "syncActionData", "{\"n\":1}"),
                                      entry("5-4", "other", "1", "syncActionData", "{\"n\":9}")})),
                          node, now));
    // The second read repeats number 2 from the first. Number 3 then arrives after 4 and is still
    // new, so remembering just the highest number per sender would lose it. The second 4 is
    // dropped, and the entry with an empty number is handed over because there is nothing to
    // compare it by.
    ASSERT_TRUE(live.take(resp(xread({entry("6-1", "peer", "2", "syncActionData", "{\"n\":2}"),
                                      entry("6-2", "peer", "4", "syncActionData", "{\"n\":4}"),
                                      entry("6-3", "peer", "3", "syncActionData", "{\"n\":3}"),
                                      entry("6-4", "peer", "4", "syncActionData", "{\"n\":4}"),
                                      entry("6-5", "peer", "", "syncActionData", "{\"n\":0}")})),
                          node, now));
    EXPECT_EQ(r.board.posted.events,
              (std::vector<std::string>{"syncActionData {\"n\":1}", "syncActionData {\"n\":2}",
                                        "syncActionData {\"n\":9}", "syncActionData {\"n\":4}",
                                        "syncActionData {\"n\":3}", "syncActionData {\"n\":0}"}));
    // Three from each read, the same six the board was handed, so a re-seeded log would not bring
    // the doubles back.
    EXPECT_EQ(r.copy.actions(), 6u);
    EXPECT_EQ(r.reader.lastId(), "6-5");  // read on after the skipped ones all the same
    // A new session forgets what the last one saw.
    r.reader.forget();
    // Number 1 of "peer" was seen above, so it counts as new only because forget() cleared the
    // numbers. Without that, a new session would lose records whose numbers it had met before.
    EXPECT_TRUE(r.reader.firstSight({"7-1", "peer", "1", "syncActionData", "{}"}));
}

namespace {

// Wraps a notice as a subscribed link receives it: the word "message", the channel and the text.
// The json goes in without escaping, so it must hold no quotes or backslashes; "{}" and the empty
// string do.
std::string message(const std::string& from, const std::string& kind, const std::string& json) {
    const std::string text =
        "{\"from\":\"" + from + "\",\"kind\":\"" + kind + "\",\"json\":\"" + json + "\"}";
    return "*3\r\n" + bulk("message") + bulk("wb:{s}:notice") + bulk(text);
}

}  // namespace

// The sender is looked at as well as the kind: our own notices come back on the channel and must
// have no effect. The role then decides, as a status request concerns only the owner and a close
// only a participant.
TEST(NoticeListener, EachNoticeMeansWhatItsSenderAndThisBoardsRoleSay) {
    using Heard = NoticeListener::Heard;
    struct Case {
        const char* what;
        // Set on the member before the listener is built. The same request from a peer posts a
        // status with role 0 and nothing with role 1.
        int role;          // 0: the owner
        const char* from;  // a notice from this sender ("me": this board)...
        const char* notice;
        // When this is filled it is used as it stands, and the sender and notice above are
        // ignored.
        std::string wire;  // ...or this reply
        Heard heard;
        std::vector<std::string> events;
        std::vector<int64_t> statuses;
        std::vector<std::string> lines;
        std::vector<std::string> told;
    };
    // A close ends the session only if it comes from the connection known as the owner and this
    // board is not the owner itself. An unreadable notice costs one log line and listening goes
    // on, because one bad message says nothing about the link. Losing the subscription stops the
    // listener with a follow, whereas a reply of the wrong shape stops it as lost.
    const std::vector<Case> cases{
        {"a peer's laser sample", 1, "peer", "laserPen", "", Heard::more, {"laserPen {}"}, {}, {}, {}},
        {"our own laser sample", 1, "me", "laserPen", "", Heard::more, {}, {}, {}, {}},
        {"a status request to the owner", 0, "peer", "requestStatus", "", Heard::more, {}, {47}, {}, {}},
        {"a status request to a participant", 1, "peer", "requestStatus", "", Heard::more, {}, {}, {}, {}},
        {"the owner's connection closes the whiteboard",
         1,
         "owner1",
         "close",
         "",
         Heard::closed,
         {},
         {},
         {},
         {}},
        {"our own close", 1, "me", "close", "", Heard::more, {}, {}, {}, {}},
        {"a close to the owner", 0, "owner1", "close", "", Heard::more, {}, {}, {}, {}},
        {"the subscription confirmed",
         1,
         "",
         "",
         "*3\r\n" + bulk("ssubscribe") + bulk("wb:{s}:notice") + ":1\r\n",
         Heard::more,
         {},
         {},
         {},
         {}},
        {"a message that is no notice",
         1,
         "",
         "",
         "*3\r\n" + bulk("message") + bulk("wb:{s}:notice") + bulk("[1]"),
         Heard::more,
         {},
         {},
         {"[mars] unreadable notice dropped"},
         {}},
        {"the slot left the node",
         1,
         "",
         "",
         "*3\r\n" + bulk("sunsubscribe") + bulk("wb:{s}:notice") + ":0\r\n",
         Heard::stop,
         {},
         {},
         {},
         {"follow: the notice channel left :6379"}},
        {"not what a subscribed link receives",
         1,
         "",
         "",
         ":1\r\n",
         Heard::stop,
         {},
         {},
         {},
         {"lost: the server answered the notice channel with an integer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rooms r;
        r.member.set("42", c.role, "s");
        NoticeListener notices(r.course, r.route, r.commands, r.board.port, r.member);
        // Must come before the notices are taken: the close from "owner1" is recognised by
        // comparing its sender with this id.
        notices.setOwner("owner1");
        // This connection's id is random, so it can be filled in only once the member exists.
        const std::string from = std::string(c.from) == "me" ? r.member.client() : c.from;
        const std::string wire =
            c.wire.empty() ? message(from, c.notice, c.notice == std::string("laserPen") ? "{}" : "")
                           : c.wire;
        EXPECT_EQ(notices.take(resp(wire)), c.heard);
        EXPECT_EQ(r.board.posted.events, c.events);
        EXPECT_EQ(r.board.posted.statuses, c.statuses);
        EXPECT_EQ(r.board.posted.lines, c.lines);
        EXPECT_EQ(r.course.told, c.told);
    }
}
// A record longer than the board takes is not handed over, alone: live, and in a history, whose
// other records and status go.
TEST(BoardPort, RecordsLongerThanTheBoardTakesStayBehindAlone) {
    FakeBoard board;
    // Exactly at the limit, which still passes; one more space makes the record too long. Spaces
    // are enough, as the length alone decides here.
    const std::string atLimit(QUOR_MAX_RECORD_BYTES, ' ');
    const std::string past = atLimit + " ";
    board.port.event("syncActionData", past);
    board.port.event("syncActionData", "{}");
    EXPECT_EQ(board.posted.events, std::vector<std::string>{"syncActionData {}"});
    // Record 1 and the status are both over the limit. The history still goes out, with its two
    // other records in order and no status, which is listed as "null".
    board.port.history({"{}", past, atLimit}, past, true);
    // With its only record dropped, the history is still posted, empty and with its status, so a
    // board waiting for one gets its answer.
    board.port.history({past}, std::string("{}"), false);
    ASSERT_EQ(board.posted.histories.size(), 2u);
    EXPECT_EQ(board.posted.histories[0], (std::vector<std::string>{"{}", atLimit}));
    EXPECT_EQ(board.posted.historyStatuses, (std::vector<std::string>{"null", "{}"}));
    EXPECT_TRUE(board.posted.histories[1].empty());
    // The limit is 16777216 bytes and the long record has one more. The index in a line is the
    // position in the list as passed in, before anything is dropped: 1 in the first history, 0 in
    // the second.
    const std::string tail = " of 16777217 bytes not handed over: more than 16777216 bytes";
    EXPECT_EQ(board.posted.lines, (std::vector<std::string>{"[mars] syncActionData" + tail,
                                                            "[mars] history record 1" + tail,
                                                            "[mars] the history's status" + tail,
                                                            "[mars] history record 0" + tail}));
}
#endif
