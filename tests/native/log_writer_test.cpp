// The log writer's rules, reply by reply and without a server: what a success, a refusal, a
// redirect, a broken link or a reply of the wrong kind leaves queued, sends again or counts as
// delivered.
#include <gtest/gtest.h>

#if __has_include("log_writer.h")
#include "log_writer.h"
#include "resp_text.h"

using nativetest::resp;
using Verdict = LogWriter::Verdict;

namespace {

const LogWriter::Keys kKeys{"wb:{s}:log", "wb:{s}:status", "me"};

// The seqs a batch's XADDs carry, in order.
std::vector<uint64_t> seqsOf(const std::vector<std::vector<std::string>>& commands) {
    std::vector<uint64_t> out;
    for (const auto& c : commands)
        if (c[0] == "XADD") out.push_back(std::stoull(c[6]));
    return out;
}

std::string execOk(int n) {
    std::string out = "*" + std::to_string(n) + "\r\n";
    for (int i = 0; i < n; ++i) out += "$3\r\n1-" + std::to_string(i) + "\r\n";
    return out;
}

// Three records, the second a status (its SET comes first in the transaction): five commands.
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

// Replies to the commands of one batch: MULTI, each queued command, EXEC.
Verdict answer(LogWriter& w, const std::vector<std::string>& wires) {
    Verdict v = Verdict::more;
    for (const auto& wire : wires) {
        v = w.take(resp(wire));
        if (v != Verdict::more) break;
    }
    return v;
}

}  // namespace

TEST(LogWriter, EachReplySequenceLeavesTheRightRecordsQueued) {
    const std::string ok = "+OK\r\n", queued = "+QUEUED\r\n";
    const std::string statusOk = "*4\r\n$3\r\n1-0\r\n+OK\r\n$3\r\n1-1\r\n$3\r\n1-2\r\n";
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        Verdict verdict;
        const char* reason;  // the start of reason(), where it matters
        bool queuedAfter;    // the three records still queued and sent again, in order
    };
    const std::vector<Case> cases{
        {"stored", {ok, queued, queued, queued, queued, statusOk}, Verdict::stored, "", false},
        {"out of memory while queuing",
         {ok, queued, "-OOM command not allowed\r\n", queued, queued, "-EXECABORT Transaction discarded\r\n"},
         Verdict::refused,
         "OOM",
         true},
        {"out of memory at EXEC",
         {ok, queued, queued, queued, queued, "-OOM command not allowed\r\n"},
         Verdict::refused,
         "OOM",
         true},
        {"a replica-less master that must not write",
         {ok, queued, queued, queued, queued, "-NOREPLICAS x\r\n"},
         Verdict::refused,
         "NOREPLICAS",
         true},
        {"read only after a failover",
         {ok, "-READONLY replica\r\n", "-READONLY replica\r\n", "-READONLY replica\r\n",
          "-READONLY replica\r\n", "-EXECABORT x\r\n"},
         Verdict::refused,
         "READONLY",
         true},
        {"MULTI refused",
         {"-NOPERM no\r\n", "-NOPERM no\r\n", "-NOPERM no\r\n", "-NOPERM no\r\n", "-NOPERM no\r\n",
          "-ERR EXEC without MULTI\r\n"},
         Verdict::refused,
         "NOPERM",
         true},
        {"ASK while the slot migrates",
         {ok, queued, queued, "-ASK 12 127.0.0.1:7001\r\n", queued, "-ASK 12 127.0.0.1:7001\r\n"},
         Verdict::redirect,
         "ASK 12",
         true},
        {"MOVED after the slot moved",
         {ok, "-MOVED 12 127.0.0.1:7001\r\n", "-MOVED 12 127.0.0.1:7001\r\n", "-MOVED 12 127.0.0.1:7001\r\n",
          "-MOVED 12 127.0.0.1:7001\r\n", "-EXECABORT x\r\n"},
         Verdict::redirect,
         "MOVED 12",
         true},
        {"half migrated",
         {ok, queued, queued, queued, queued, "-TRYAGAIN Multiple keys\r\n"},
         Verdict::tryAgain,
         "TRYAGAIN",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWriter w = threeRecords();
        ASSERT_TRUE(w.ready());
        const auto first = w.begin(kKeys, "5-0");
        ASSERT_EQ(first.size(), 6u);  // MULTI, XADD, SET, XADD, XADD, EXEC
        EXPECT_EQ(first[2][0], "SET");
        EXPECT_EQ(seqsOf(first), (std::vector<uint64_t>{1, 2, 3}));
        EXPECT_FALSE(w.ready());  // one batch at a time keeps the sender's order
        EXPECT_EQ(answer(w, c.replies), c.verdict);
        EXPECT_EQ(w.reason().rfind(c.reason, 0), 0u) << w.reason();
        if (c.queuedAfter) {
            EXPECT_EQ(w.queuedSeqs(), (std::vector<uint64_t>{1, 2, 3}));
            ASSERT_TRUE(w.ready());
            EXPECT_EQ(seqsOf(w.begin(kKeys, "5-0")), (std::vector<uint64_t>{1, 2, 3}));
        } else {
            EXPECT_EQ(w.stored(), 3u);
            EXPECT_EQ(w.lastStored(), 3u);
            w.confirm(w.lastStored());
            EXPECT_EQ(w.queued(), 0u);
            EXPECT_FALSE(w.uncertainFrom());
        }
    }
}

TEST(LogWriter, ABatchOfUnknownFateIsSettledByWhatTheLogHolds) {
    struct Case {
        const char* what;
        std::vector<std::string> replies;  // before the link broke (or the wrong reply)
        bool confirmedBefore;              // stored and confirmed before the loss
        std::set<uint64_t> present;        // what reading the log found
        std::vector<uint64_t> sentAgain;
    };
    const std::string ok = "+OK\r\n", queued = "+QUEUED\r\n";
    const std::vector<Case> cases{
        {"broken before EXEC's reply, the log has all", {ok, queued}, false, {1, 2, 3}, {}},
        {"broken before EXEC's reply, the log has none", {ok, queued}, false, {}, {1, 2, 3}},
        {"EXEC answered with an integer",
         {ok, queued, queued, queued, queued, ":1\r\n"},
         false,
         {},
         {1, 2, 3}},
        {"EXEC answered with too few replies",
         {ok, queued, queued, queued, queued, "*1\r\n$3\r\n1-0\r\n"},
         false,
         {1, 2, 3},
         {}},
        {"QUEUED answered with a string", {ok, "$1\r\nx\r\n"}, false, {}, {1, 2, 3}},
        {"stored, the replica had not confirmed",
         {ok, queued, queued, queued, queued, execOk(4)},
         false,
         {1, 2, 3},
         {}},
        {"stored, lost with the master before its replica had it",
         {ok, queued, queued, queued, queued, execOk(4)},
         false,
         {},
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWriter w = threeRecords();
        (void)w.begin(kKeys, "5-0");
        for (const auto& wire : c.replies) {
            const Verdict v = w.take(resp(wire));
            if (v != Verdict::more) {
                EXPECT_TRUE(v == Verdict::fault || v == Verdict::stored) << int(v);
                break;
            }
        }
        w.linkLost();
        EXPECT_EQ(w.uncertain(), 3u);
        EXPECT_FALSE(w.ready());  // nothing goes again before the log was read
        ASSERT_TRUE(w.uncertainFrom());
        EXPECT_EQ(*w.uncertainFrom(), "5-0");
        const std::size_t found = 3 - c.sentAgain.size();
        EXPECT_EQ(w.settle(inLog(c.present)), found);
        // Found, they are stored like any record: delivered once a replica confirms them.
        EXPECT_EQ(w.stored(), found);
        w.confirm(w.lastStored());
        EXPECT_EQ(w.queuedSeqs(), c.sentAgain);
        if (!c.sentAgain.empty()) {
            EXPECT_EQ(seqsOf(w.begin(kKeys, "9-0")), c.sentAgain);
        }
    }
}

// The entries a batch deletes before it writes.
std::vector<std::string> deletedBy(const std::vector<std::vector<std::string>>& commands) {
    std::vector<std::string> out;
    for (const auto& c : commands)
        if (c[0] == "XDEL") out.push_back(c[2]);
    return out;
}

TEST(LogWriter, AWriteThatFailsInsideATransactionKeepsEachRecordOnceInOrder) {
    // The three records' writes: XADD 1, SET and XADD of the status 2, XADD 3.
    const std::string ok = "+OK\r\n", queued = "+QUEUED\r\n", err = "-ERR The stream has exhausted\r\n";
    struct Case {
        const char* what;
        std::string exec;
        std::vector<uint64_t> stored;  // delivered by their own replies
        std::vector<std::string> deleted;
        std::vector<uint64_t> sentAgain;
    };
    const std::vector<Case> cases{
        {"the second record's write and every later one failed",
         "*4\r\n$3\r\n1-0\r\n+OK\r\n" + err + err,
         {1},
         {},
         {2, 3}},
        {"the second failed, the third went in",
         "*4\r\n$3\r\n1-0\r\n+OK\r\n" + err + "$3\r\n1-2\r\n",
         {1},
         {"1-2"},
         {2, 3}},
        {"the first failed, the later ones went in",
         "*4\r\n" + err + "+OK\r\n$3\r\n1-1\r\n$3\r\n1-2\r\n",
         {},
         {"1-1", "1-2"},
         {1, 2, 3}},
        {"a status's SET failed, its XADD went in",
         "*4\r\n$3\r\n1-0\r\n" + err + "$3\r\n1-1\r\n$3\r\n1-2\r\n",
         {1},
         {"1-1", "1-2"},
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWriter w = threeRecords();
        (void)w.begin(kKeys, "5-0");
        EXPECT_EQ(answer(w, {ok, queued, queued, queued, queued, c.exec}), Verdict::refused);
        EXPECT_EQ(w.reason().rfind("ERR The stream", 0), 0u) << w.reason();
        EXPECT_EQ(w.stored(), c.stored.size());
        w.confirm(w.lastStored());
        EXPECT_EQ(w.queuedSeqs(), c.sentAgain);
        // The next batch takes the later records out of the log as it writes them again after the
        // failed one, all in one transaction.
        ASSERT_TRUE(w.ready());
        const auto again = w.begin(kKeys, "5-0");
        EXPECT_EQ(deletedBy(again), c.deleted);
        EXPECT_EQ(seqsOf(again), c.sentAgain);
        std::vector<std::string> replies{ok};
        std::string exec = "*" + std::to_string(again.size() - 2) + "\r\n";
        for (std::size_t i = 1; i + 1 < again.size(); ++i) {
            replies.push_back(queued);
            exec += again[i][0] == "XDEL" ? ":1\r\n" : again[i][0] == "SET" ? "+OK\r\n" : "$3\r\n2-0\r\n";
        }
        replies.push_back(exec);
        EXPECT_EQ(answer(w, replies), Verdict::stored);
        EXPECT_EQ(w.withdrawn(), 0u);
        w.confirm(w.lastStored());
        EXPECT_EQ(w.queued(), 0u);
    }

    // A withdrawal whose transaction's fate is unknown: its entry still in the log means it was not
    // applied, and the record is not there for us; gone, it was.
    struct Unknown {
        const char* what;
        std::map<uint64_t, std::string> log;
        std::size_t found;
        std::vector<std::string> deleted;
        std::vector<uint64_t> sentAgain;
    };
    const std::vector<Unknown> unknown{
        {"not applied", {{3, "1-2"}}, 0, {"1-2"}, {2, 3}},
        {"applied", {{2, "9-0"}, {3, "9-1"}}, 2, {}, {}},
    };
    for (const Unknown& u : unknown) {
        SCOPED_TRACE(u.what);
        LogWriter w = threeRecords();
        (void)w.begin(kKeys, "5-0");
        answer(w, {ok, queued, queued, queued, queued, cases[1].exec});
        w.confirm(w.lastStored());
        (void)w.begin(kKeys, "5-0");
        w.linkLost();
        ASSERT_TRUE(w.uncertainFrom());
        EXPECT_EQ(w.settle(u.log), u.found);
        w.confirm(w.lastStored());
        EXPECT_EQ(w.queuedSeqs(), u.sentAgain);
        if (!u.sentAgain.empty()) {
            const auto again = w.begin(kKeys, "5-0");
            EXPECT_EQ(deletedBy(again), u.deleted);
            EXPECT_EQ(seqsOf(again), u.sentAgain);
        }
    }

    // A log that shows a later record of a batch of unknown fate without an earlier one.
    LogWriter w = threeRecords();
    (void)w.begin(kKeys, "5-0");
    w.linkLost();
    EXPECT_EQ(w.settle(inLog({1, 3})), 1u);
    EXPECT_EQ(w.overtaking(), 1u);
    w.confirm(w.lastStored());
    const auto again = w.begin(kKeys, "5-0");
    EXPECT_EQ(deletedBy(again), (std::vector<std::string>{"7-3"}));
    EXPECT_EQ(seqsOf(again), (std::vector<uint64_t>{2, 3}));
}

TEST(LogWriter, ALoneRecordIsItsOwnXaddAtomicByItself) {
    struct Case {
        const char* reply;
        Verdict verdict;
        std::size_t queuedAfter;
    };
    const std::vector<Case> cases{
        {"$3\r\n1-0\r\n", Verdict::stored, 0},
        {"-OOM command not allowed\r\n", Verdict::refused, 1},
        {"-ASK 12 127.0.0.1:7001\r\n", Verdict::redirect, 1},
        {"-MOVED 12 127.0.0.1:7001\r\n", Verdict::redirect, 1},
        {":1\r\n", Verdict::fault, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        LogWriter w;
        w.queue("syncActionData", "{}");
        const auto commands = w.begin(kKeys, "1-0");
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0][0], "XADD");
        EXPECT_EQ(w.take(resp(c.reply)), c.verdict);
        w.confirm(w.lastStored());
        if (c.verdict == Verdict::fault) w.linkLost();
        EXPECT_EQ(w.queued(), c.queuedAfter);
    }
    // A status goes with its SET, in a transaction.
    LogWriter s;
    s.queue("updateWbStatus", "{}");
    EXPECT_EQ(s.begin(kKeys, "1-0").front()[0], "MULTI");
}

TEST(LogWriter, BatchesGoInOrderAndARefusedOneGoesAgainBeforeTheNext) {
    LogWriter w(2);
    for (int i = 0; i < 5; ++i) w.queue("syncActionData", "{}");
    EXPECT_EQ(seqsOf(w.begin(kKeys, "1-0")), (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(answer(w, {"+OK\r\n", "+QUEUED\r\n", "+QUEUED\r\n", "-OOM x\r\n"}), Verdict::refused);
    EXPECT_EQ(seqsOf(w.begin(kKeys, "1-0")), (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(answer(w, {"+OK\r\n", "+QUEUED\r\n", "+QUEUED\r\n", execOk(2)}), Verdict::stored);
    // Stored, awaiting a replica: the next batch goes meanwhile.
    EXPECT_EQ(seqsOf(w.begin(kKeys, "2-0")), (std::vector<uint64_t>{3, 4}));
    EXPECT_EQ(answer(w, {"+OK\r\n", "+QUEUED\r\n", "+QUEUED\r\n", execOk(2)}), Verdict::stored);
    w.confirm(2);
    EXPECT_EQ(w.queuedSeqs(), (std::vector<uint64_t>{3, 4, 5}));
    // The presence check starts where the oldest unconfirmed record was written.
    w.linkLost();
    EXPECT_EQ(*w.uncertainFrom(), "1-0");
    w.logReplaced();
    EXPECT_EQ(*w.uncertainFrom(), "-");
    EXPECT_EQ(w.settle(inLog({3})), 1u);
    EXPECT_EQ(seqsOf(w.begin(kKeys, "3-0")), (std::vector<uint64_t>{4, 5}));
    // 3 waits for a replica while 4 and 5 go: a confirmation asked before 4 was stored covers 3 only.
    const uint64_t askedFor3 = w.lastStored();
    EXPECT_EQ(answer(w, {"+OK\r\n", "+QUEUED\r\n", "+QUEUED\r\n", execOk(2)}), Verdict::stored);
    w.confirm(askedFor3);
    EXPECT_EQ(w.queuedSeqs(), (std::vector<uint64_t>{4, 5}));
    // A reply with no batch in flight is the server's fault.
    LogWriter idle;
    EXPECT_EQ(idle.take(resp("+OK\r\n")), Verdict::fault);
}
#endif
