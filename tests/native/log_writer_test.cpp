// The log writer's rules, reply by reply and without a server: what a success, a refusal, a
// redirect, a broken link or a reply of the wrong kind leaves queued, sends again or counts as
// delivered; and its append script against a real server: whatever arrives again goes in once.
#include <gtest/gtest.h>

#if __has_include("log_writer.h")
#include "log_writer.h"
#include "native_test_support.h"
#include "redis_link.h"
#include "resp_text.h"

using nativetest::resp;
using Verdict = LogWriter::Verdict;

namespace {

const LogWriter::Keys kWriterKeys{"wb:{s}:log", "wb:{s}:status", "me", "wb:{s}:seqs"};

// A call of the script: EVAL, the script, 3, three keys, the count of entries to delete, their
// ids, then (sender, seq, kind, json) per record.
std::size_t withdrawnCount(const std::vector<std::string>& call) { return std::stoull(call.at(6)); }

// The seqs a batch carries, in order.
std::vector<uint64_t> seqsOf(const std::vector<std::vector<std::string>>& commands) {
    std::vector<uint64_t> out;
    for (const auto& c : commands) {
        if (c[0] != "EVAL") continue;
        for (std::size_t i = 7 + withdrawnCount(c); i + 3 < c.size(); i += 4) out.push_back(std::stoull(c[i + 1]));
    }
    return out;
}

// The entries a batch deletes before it writes.
std::vector<std::string> deletedBy(const std::vector<std::vector<std::string>>& commands) {
    std::vector<std::string> out;
    for (const auto& c : commands)
        if (c[0] == "EVAL")
            for (std::size_t i = 0; i < withdrawnCount(c); ++i) out.push_back(c[7 + i]);
    return out;
}

// The script's answer: an entry id per record (0 for one already there), then an error, if given.
std::string appended(int n, const std::string& error = {}, int already = 0) {
    std::string out = "*" + std::to_string(n + (error.empty() ? 0 : 1)) + "\r\n";
    for (int i = 0; i < n; ++i) out += i < already ? ":0\r\n" : "$3\r\n1-" + std::to_string(i) + "\r\n";
    if (!error.empty()) out += "-" + error + "\r\n";
    return out;
}

// Three records, the second a status.
LogWriter threeRecords(std::size_t batch = 500) {
    LogWriter w(batch);
    w.queue("syncActionData", "{\"n\":1}");
    w.queue("updateWbStatus", "{\"cp\":0}");
    w.queue("syncActionData", "{\"n\":3}");
    return w;
}

// Our entries as a read of the log finds them: each sequence number with an entry id of its own.
std::map<uint64_t, std::string> inLog(const std::set<uint64_t>& seqs) {
    std::map<uint64_t, std::string> out;
    for (uint64_t seq : seqs) out[seq] = "7-" + std::to_string(seq);
    return out;
}

}  // namespace

TEST(LogWriter, EachReplyLeavesTheRightRecordsQueued) {
    struct Case {
        const char* what;
        std::string reply;
        Verdict verdict;
        const char* reason;      // the start of reason(), where it matters
        std::size_t storedAfter;  // of the three, from the first
    };
    const std::string exhausted = "ERR The stream has exhausted the last possible ID";
    const std::vector<Case> cases{
        {"stored", appended(3), Verdict::stored, "", 3},
        {"stored, one of them there already (an old link's copy went in first)", appended(3, {}, 1),
         Verdict::stored, "", 3},
        {"out of memory: the script refused whole", "-OOM command not allowed\r\n", Verdict::refused, "OOM", 0},
        {"a replica-less master that must not write", "-NOREPLICAS x\r\n", Verdict::refused, "NOREPLICAS", 0},
        {"read only after a failover", "-READONLY replica\r\n", Verdict::refused, "READONLY", 0},
        {"ASK while the slot migrates", "-ASK 12 127.0.0.1:7001\r\n", Verdict::redirect, "ASK 12", 0},
        {"MOVED after the slot moved", "-MOVED 12 127.0.0.1:7001\r\n", Verdict::redirect, "MOVED 12", 0},
        {"half migrated", "-TRYAGAIN Multiple keys\r\n", Verdict::tryAgain, "TRYAGAIN", 0},
        {"the third write failed", appended(2, exhausted), Verdict::refused, "ERR The stream", 2},
        {"the first write failed", appended(0, exhausted), Verdict::refused, "ERR The stream", 0},
        {"an integer", ":1\r\n", Verdict::fault, "the server answered the append with an integer", 0},
        {"too few answers without a reason", appended(2), Verdict::fault, "", 0},
        {"too many answers", appended(4), Verdict::fault, "", 0},
        {"an error before the last answer", "*3\r\n-ERR x\r\n$3\r\n1-1\r\n$3\r\n1-2\r\n", Verdict::fault, "", 0},
        {"a status where an id belongs", "*3\r\n+OK\r\n$3\r\n1-1\r\n$3\r\n1-2\r\n", Verdict::fault, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWriter w = threeRecords();
        ASSERT_TRUE(w.ready());
        const auto first = w.begin(kWriterKeys, "5-0");
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0][0], "EVAL");
        EXPECT_EQ((std::vector<std::string>(first[0].begin() + 2, first[0].begin() + 6)),
                  (std::vector<std::string>{"3", "wb:{s}:log", "wb:{s}:status", "wb:{s}:seqs"}));
        EXPECT_EQ(first[0][7], "me");  // each record under its sender
        EXPECT_EQ(seqsOf(first), (std::vector<uint64_t>{1, 2, 3}));
        EXPECT_FALSE(w.ready());  // one batch at a time keeps the sender's order
        EXPECT_EQ(w.take(resp(c.reply)), c.verdict);
        EXPECT_EQ(w.reason().rfind(c.reason, 0), 0u) << w.reason();
        if (c.verdict == Verdict::fault) {
            // Part of it may be in the log: nothing goes again before the log was read.
            w.linkLost();
            EXPECT_EQ(w.uncertain(), 3u);
            EXPECT_EQ(w.fateUnknown(), 3u);
            EXPECT_FALSE(w.ready());
            continue;
        }
        EXPECT_EQ(w.stored(), c.storedAfter);
        w.confirm(w.lastStored());
        std::vector<uint64_t> rest;
        for (uint64_t seq = c.storedAfter + 1; seq <= 3; ++seq) rest.push_back(seq);
        EXPECT_EQ(w.queuedSeqs(), rest);
        if (!rest.empty()) {
            ASSERT_TRUE(w.ready());
            EXPECT_EQ(seqsOf(w.begin(kWriterKeys, "5-0")), rest);
            EXPECT_EQ(w.fateUnknown(), rest.size());  // in flight
        } else {
            EXPECT_FALSE(w.uncertainFrom());
        }
    }
    // A reply with no batch in flight is the server's fault.
    LogWriter idle;
    EXPECT_EQ(idle.take(resp("+OK\r\n")), Verdict::fault);
}

TEST(LogWriter, ABatchOfUnknownFateIsSettledByWhatTheLogHolds) {
    struct Case {
        const char* what;
        std::string reply;            // before the link broke; empty: none came
        std::set<uint64_t> present;   // what reading the log found
        std::vector<uint64_t> sentAgain;
    };
    const std::vector<Case> cases{
        {"broken before the reply, the log has all", "", {1, 2, 3}, {}},
        {"broken before the reply, the log has none", "", {}, {1, 2, 3}},
        {"broken before the reply, the log has the first", "", {1}, {2, 3}},
        {"answered with an integer", ":1\r\n", {}, {1, 2, 3}},
        {"stored, the replica had not confirmed", appended(3), {1, 2, 3}, {}},
        {"stored, lost with the master before its replica had it", appended(3), {}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWriter w = threeRecords();
        (void)w.begin(kWriterKeys, "5-0");
        if (!c.reply.empty()) {
            const Verdict v = w.take(resp(c.reply));
            EXPECT_TRUE(v == Verdict::fault || v == Verdict::stored) << int(v);
        }
        w.linkLost();
        EXPECT_EQ(w.uncertain(), 3u);
        EXPECT_FALSE(w.ready());
        ASSERT_TRUE(w.uncertainFrom());
        EXPECT_EQ(*w.uncertainFrom(), "5-0");
        const std::size_t found = 3 - c.sentAgain.size();
        EXPECT_EQ(w.settle(inLog(c.present)), found);
        // Found, they are stored like any record: delivered once a replica confirms them.
        EXPECT_EQ(w.stored(), found);
        EXPECT_EQ(w.fateUnknown(), 0u);
        w.confirm(w.lastStored());
        EXPECT_EQ(w.queuedSeqs(), c.sentAgain);
        if (!c.sentAgain.empty()) {
            EXPECT_EQ(seqsOf(w.begin(kWriterKeys, "9-0")), c.sentAgain);
        }
    }
}

TEST(LogWriter, ALogWithALaterRecordOfOursAheadOfAnEarlierOneIsMendedInOneCall) {
    // A log written before the script may show record 3 without 2: 3 is withdrawn, deleted by the
    // call that sends 2 and 3 again.
    LogWriter w = threeRecords();
    (void)w.begin(kWriterKeys, "5-0");
    w.linkLost();
    EXPECT_EQ(w.settle(inLog({1, 3})), 1u);
    EXPECT_EQ(w.overtaking(), 1u);
    w.confirm(w.lastStored());
    auto again = w.begin(kWriterKeys, "5-0");
    EXPECT_EQ(deletedBy(again), (std::vector<std::string>{"7-3"}));
    EXPECT_EQ(seqsOf(again), (std::vector<uint64_t>{2, 3}));
    // Refused whole: the deletion goes again with them.
    EXPECT_EQ(w.take(resp("-OOM x\r\n")), Verdict::refused);
    again = w.begin(kWriterKeys, "5-0");
    EXPECT_EQ(deletedBy(again), (std::vector<std::string>{"7-3"}));
    EXPECT_EQ(w.take(resp(appended(2))), Verdict::stored);
    EXPECT_EQ(w.withdrawn(), 0u);
    w.confirm(w.lastStored());
    EXPECT_EQ(w.queued(), 0u);

    // A withdrawal whose call's fate is unknown: its entry still in the log means it was not
    // applied, and the record is not there for us; gone, it was.
    struct Unknown {
        const char* what;
        std::map<uint64_t, std::string> log;
        std::size_t found;
        std::vector<std::string> deleted;
        std::vector<uint64_t> sentAgain;
    };
    const std::vector<Unknown> unknown{
        {"not applied", {{1, "7-1"}, {3, "7-3"}}, 0, {"7-3"}, {2, 3}},
        {"applied", {{1, "7-1"}, {2, "9-0"}, {3, "9-1"}}, 2, {}, {}},
    };
    for (const Unknown& u : unknown) {
        SCOPED_TRACE(u.what);
        LogWriter m = threeRecords();
        (void)m.begin(kWriterKeys, "5-0");
        m.linkLost();
        m.settle(inLog({1, 3}));
        m.confirm(m.lastStored());
        (void)m.begin(kWriterKeys, "5-0");
        m.linkLost();
        m.logReplaced();  // the same rule when the server lost the session meanwhile
        ASSERT_TRUE(m.uncertainFrom());
        EXPECT_EQ(*m.uncertainFrom(), "-");
        EXPECT_EQ(m.settle(u.log), u.found);
        m.confirm(m.lastStored());
        EXPECT_EQ(m.queuedSeqs(), u.sentAgain);
        if (!u.sentAgain.empty()) {
            const auto more = m.begin(kWriterKeys, "5-0");
            EXPECT_EQ(deletedBy(more), u.deleted);
            EXPECT_EQ(seqsOf(more), u.sentAgain);
        }
    }
}

TEST(LogWriter, BatchesGoInOrderAndARefusedOneGoesAgainBeforeTheNext) {
    LogWriter w(2);
    for (int i = 0; i < 5; ++i) w.queue("syncActionData", "{}");
    EXPECT_EQ(seqsOf(w.begin(kWriterKeys, "1-0")), (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(w.take(resp("-OOM x\r\n")), Verdict::refused);
    EXPECT_EQ(seqsOf(w.begin(kWriterKeys, "1-0")), (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(w.take(resp(appended(2))), Verdict::stored);
    // Stored, awaiting a replica: the next batch goes meanwhile.
    EXPECT_EQ(seqsOf(w.begin(kWriterKeys, "2-0")), (std::vector<uint64_t>{3, 4}));
    EXPECT_EQ(w.take(resp(appended(2))), Verdict::stored);
    w.confirm(2);
    EXPECT_EQ(w.queuedSeqs(), (std::vector<uint64_t>{3, 4, 5}));
    // The presence check starts where the oldest unconfirmed record was written.
    w.linkLost();
    EXPECT_EQ(*w.uncertainFrom(), "1-0");
    w.logReplaced();
    EXPECT_EQ(*w.uncertainFrom(), "-");
    EXPECT_EQ(w.settle(inLog({3})), 1u);
    EXPECT_EQ(seqsOf(w.begin(kWriterKeys, "3-0")), (std::vector<uint64_t>{4, 5}));
    // 3 waits for a replica while 4 and 5 go: a confirmation asked before 4 was stored covers 3 only.
    const uint64_t askedFor3 = w.lastStored();
    EXPECT_EQ(w.take(resp(appended(2))), Verdict::stored);
    w.confirm(askedFor3);
    EXPECT_EQ(w.queuedSeqs(), (std::vector<uint64_t>{4, 5}));
}

// The script on a real server: a call that arrives again (an old link's retransmission, a batch
// sent again after its fate was unknown) adds nothing, nor does an older record of a sender; a
// status is set only with its own record; on a server out of memory nothing of a call goes in.
TEST(AppendScript, ARecordGoesInOnceWhateverArrivesAgain) {
    nativetest::Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    RedisLink link;
    ASSERT_EQ(link.connect({"127.0.0.1", redis.port}, "t", RedisClock::now() + std::chrono::seconds(3)),
              RedisLink::Login::ok);
    auto call = [&](const std::vector<LogEntry>& records, const std::vector<std::string>& withdraw = {}) {
        std::vector<const LogEntry*> views;
        for (const LogEntry& e : records) views.push_back(&e);
        return link.command(LogWriter::appendCommand(kWriterKeys, withdraw, views)).value();
    };
    auto rec = [](std::string from, std::string seq, std::string kind = "syncActionData") {
        return LogEntry{{}, from, seq, kind, from + seq};
    };
    auto log = [&] { return redis.cli({"XRANGE", "wb:{s}:log", "-", "+"}).split('\n').filter("json").size(); };

    auto r = call({rec("a", "1"), rec("a", "2"), rec("b", "1")});
    ASSERT_TRUE(LogWriter::appended(r, 3)) << r.describe();
    EXPECT_EQ(LogWriter::appended(r, 3)->count, 3u);
    // The same call again, and one overlapping it: only what is new goes in, in order.
    r = call({rec("a", "1"), rec("a", "2"), rec("b", "1")});
    EXPECT_EQ(r.describe(), "an array of 3");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(RedisReply::integerOf(r.at(i)), 0);
    r = call({rec("a", "2"), rec("a", "3")});
    EXPECT_EQ(RedisReply::integerOf(r.at(0)), 0);
    EXPECT_TRUE(RedisReply::bulkOf(r.at(1)));
    EXPECT_EQ(log(), 4);
    EXPECT_EQ(redis.cli({"HGET", "wb:{s}:seqs", "a"}), "3");
    // A late status does not overwrite the newer one.
    call({rec("a", "4", "updateWbStatus")});
    EXPECT_EQ(redis.cli({"GET", "wb:{s}:status"}), "a4");
    call({rec("a", "4", "updateWbStatus"), rec("b", "1", "updateWbStatus")});
    EXPECT_EQ(redis.cli({"GET", "wb:{s}:status"}), "a4");
    // A withdrawal deletes the entry ahead and takes the records again from the first.
    const QString ahead = redis.cli({"XADD", "wb:{s}:log", "*", "from", "c", "seq", "2", "kind", "x", "json", "c2"});
    redis.cli({"HSET", "wb:{s}:seqs", "c", "2"});
    r = call({rec("c", "1"), rec("c", "2")}, {ahead.toStdString()});
    EXPECT_EQ(LogWriter::appended(r, 2)->count, 2u);
    EXPECT_TRUE(RedisReply::bulkOf(r.at(0)) && RedisReply::bulkOf(r.at(1)));
    EXPECT_EQ(log(), 7);
    // Out of memory: nothing of the call goes in.
    redis.cli({"CONFIG", "SET", "maxmemory", "1"});
    r = call({rec("a", "5"), rec("a", "6")});
    const auto refused = LogWriter::appended(r, 2);
    ASSERT_TRUE(refused) << r.describe();
    EXPECT_EQ(refused->count, 0u);
    EXPECT_EQ(refused->failure.value_or("").rfind("OOM", 0), 0u) << r.describe();
    redis.cli({"CONFIG", "SET", "maxmemory", "0"});
    EXPECT_EQ(log(), 7);
    EXPECT_EQ(redis.cli({"HGET", "wb:{s}:seqs", "a"}), "4");
}
#endif
