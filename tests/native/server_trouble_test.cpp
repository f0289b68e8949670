// What a standalone server does to a session besides going away: a server at its memory limit
// that frees memory piece by piece, one that refuses every write for a while, and one that
// stops answering. Nothing is lost, doubled or reordered, and each outage is told once.
#include <gtest/gtest.h>
#include <signal.h>

#include "native_test_support.h"

namespace {

using nativetest::expectEachOnce;
using nativetest::Peer;
using nativetest::Server;

// The tags of the log's actions in log order.
QStringList logOrder(Server& redis, const QString& session) {
    QStringList out;
    static const QRegularExpression re(R"re("n":"([^"]+)")re");
    for (const QString& line : redis.cli({"XRANGE", "wb:{" + session + "}:log", "-", "+"}).split('\n')) {
        const auto m = re.match(line);
        if (m.hasMatch()) out << m.captured(1);
    }
    return out;
}

std::map<QString, int> counted(const QStringList& tags, const QString& prefix) {
    std::map<QString, int> out;
    for (const QString& t : tags)
        if (t.startsWith(prefix)) ++out[t];
    return out;
}

// Each sender's records in the order it sent them.
void expectInOrder(const QStringList& tags, const QString& prefix) {
    int last = -1;
    for (const QString& t : tags) {
        if (!t.startsWith(prefix)) continue;
        const int n = t.mid(prefix.size()).toInt();
        EXPECT_GT(n, last) << t.toStdString() << " after " << last;
        last = n;
    }
}

qint64 infoField(Server& redis, const QString& section, const QString& field) {
    for (const QString& line : redis.cli({"INFO", section}).split('\n'))
        if (line.startsWith(field + ":")) return line.mid(field.size() + 1).trimmed().toLongLong();
    return -1;
}

}  // namespace

TEST(ServerTrouble, AServerAtItsMemoryLimitFreedPieceByPieceLosesDoublesAndReordersNothing) {
    Server redis;
    if (!redis.start({"--maxmemory-policy", "noeviction", "--enable-debug-command", "yes"}))
        GTEST_SKIP() << "redis-server not available";
    Peer a, b;
    a.start(redis.port, "a", 0, "mem");
    b.start(redis.port, "b", 1, "mem");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    ASSERT_TRUE(b.until([&] { return b.count("status 7") == 1; }));

    // Other keys fill the server to its limit; they go 8 kB at a time while both boards draw.
    redis.cli({"DEBUG", "POPULATE", "80", "filler", "8192"});
    redis.cli(
        {"CONFIG", "SET", "maxmemory", QString::number(infoField(redis, "memory", "used_memory") - 4096)});
    a.command("sized 40 2000 20 p1 A");
    b.command("sized 40 2000 20 p1 B");
    int freed = 0;
    testsupport::waitUntil(
        [&] {
            if (logOrder(redis, "mem").size() == 80) return true;
            if (freed < 80) redis.cli({"DEL", QString("filler:%1").arg(freed++)});
            testsupport::waitUntil([] { return false; }, 250);
            return false;
        },
        40000);
    EXPECT_GT(redis.cli({"INFO", "errorstats"}).count("errorstat_OOM"), 0) << "the limit was never reached";

    const QStringList log = logOrder(redis, "mem");
    expectEachOnce(counted(log, "A-"), "A-", 40);
    expectEachOnce(counted(log, "B-"), "B-", 40);
    expectInOrder(log, "A-");
    expectInOrder(log, "B-");
    // Each board got every record of the other once, and heard of the trouble once.
    ASSERT_TRUE(a.until([&] { return a.tags("B-").size() == 40; }, 10000)) << a.errors.toStdString();
    ASSERT_TRUE(b.until([&] { return b.tags("A-").size() == 40; }, 10000)) << b.errors.toStdString();
    expectEachOnce(a.tags("B-"), "B-", 40);
    expectEachOnce(b.tags("A-"), "A-", 40);
    for (Peer* p : {&a, &b}) {
        EXPECT_LE(p->count("status 3"), 1) << p->errors.toStdString();
        EXPECT_FALSE(p->errors.contains("already had")) << p->errors.toStdString();
    }
}

TEST(ServerTrouble, ARefusingServerIsAskedEverMoreRarelyAndTheUserToldOnce) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    Peer a;
    a.start(redis.port, "a", 0, "refuse");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    // A master that may not write without a replica refuses every write, and takes connections.
    redis.cli({"CONFIG", "SET", "min-replicas-to-write", "1"});
    const qint64 before = infoField(redis, "stats", "total_connections_received");
    a.command("burst 5 p1 R");
    testsupport::waitUntil([] { return false; }, 15000);
    const qint64 connections = infoField(redis, "stats", "total_connections_received") - before;
    // Attempts after 0.25, 0.5, 1, 2, 4 and 5 s, five links each: not hundreds.
    EXPECT_LE(connections, 40);
    EXPECT_GE(connections, 10);
    EXPECT_EQ(a.count("status 3"), 1);
    EXPECT_EQ(a.count("status 4"), 1);
    EXPECT_EQ(a.count("status 2"), 1);  // the first connection's only
    EXPECT_EQ(a.errors.count("NOREPLICAS"), 1) << a.errors.toStdString();
    EXPECT_EQ(logOrder(redis, "refuse").size(), 0);

    redis.cli({"CONFIG", "SET", "min-replicas-to-write", "0"});
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 2; }, 8000)) << a.errors.toStdString();
    EXPECT_EQ(a.count("status 2"), 2);
    expectEachOnce(counted(logOrder(redis, "refuse"), "R-"), "R-", 5);
}

TEST(ServerTrouble, AServerThatStopsAnsweringIsToldAsSuchAndTheSessionComesBack) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    Peer a;
    a.start(redis.port, "a", 0, "stall");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    ::kill(pid_t(redis.process.processId()), SIGSTOP);
    // Known alive within 5 s: the silence is noticed without the server closing anything.
    EXPECT_TRUE(a.until([&] { return a.count("status 3") == 1; }, 8000));
    a.command("burst 5 p1 S");
    // Stopped well past the toast, each attempt taking its full time: status 4 comes while status
    // 3's toast is still up, or not at all.
    a.until([] { return false; }, 12000);
    ::kill(pid_t(redis.process.processId()), SIGCONT);
    EXPECT_LE(a.count("status 4"), 1);
    if (a.count("status 4") == 1) {
        EXPECT_LE(a.firstAt("status 4") - a.firstAt("status 3"), 3000) << a.errors.toStdString();
    }
    EXPECT_TRUE(a.errors.contains("did not answer for 5 s")) << a.errors.toStdString();
    EXPECT_FALSE(a.errors.contains("Resource temporarily unavailable")) << a.errors.toStdString();
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 2; }, 10000)) << a.errors.toStdString();
    EXPECT_TRUE(testsupport::waitUntil([&] { return logOrder(redis, "stall").size() == 5; }));
    expectEachOnce(counted(logOrder(redis, "stall"), "S-"), "S-", 5);
    EXPECT_EQ(a.count("status 3"), 1);
}

// A stream whose ids run out two entries on: the third write of a transaction fails on the server,
// and every later one. The first two are stored by their own replies; the others stay queued in
// their order, none of them in the log ahead of one missing; the user is told once.
TEST(ServerTrouble, AWriteThatFailsInsideATransactionLeavesTheLaterOnesQueuedInOrder) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    Peer a;
    a.start(redis.port, "a", 0, "ids");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    a.command("burst 1 p1 W");
    ASSERT_TRUE(testsupport::waitUntil([&] { return logOrder(redis, "ids").size() == 1; }));
    ASSERT_EQ(redis.cli({"XSETID", "wb:{ids}:log", "18446744073709551615-18446744073709551613"}), "OK");
    a.command("burst 6 p1 A");
    a.until([] { return false; }, 4000);
    EXPECT_EQ(logOrder(redis, "ids"), (QStringList{"W-0", "A-0", "A-1"}));
    EXPECT_TRUE(a.errors.contains("ERR The stream has exhausted")) << a.errors.toStdString();
    EXPECT_FALSE(a.errors.contains("already had")) << a.errors.toStdString();
    EXPECT_EQ(a.count("status 3"), 1);
    EXPECT_LE(a.count("status 4"), 1);
    a.command("end");
    ASSERT_TRUE(a.until([&] { return a.count("status 99") == 1; }));
    EXPECT_TRUE(a.errors.contains("4 record(s) not sent before the end")) << a.errors.toStdString();
}

// Records of unknown fate that a reconnect finds in the log wait for a replica like any record.
TEST(ServerTrouble, RecordsFoundInTheLogAfterAReconnectWaitForAReplica) {
    Server master, replica;
    if (!master.start() || !replica.start({"--replicaof", "127.0.0.1", QString::number(master.port)}))
        GTEST_SKIP() << "redis-server not available";
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return master.cli({"INFO", "replication"}).contains("connected_slaves:1");
    }));
    Peer a;
    a.start(master.port, "a", 0, "rw");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    // The replica stops confirming; the records are stored, and the writer's link is cut.
    ::kill(pid_t(replica.process.processId()), SIGSTOP);
    a.command("burst 5 p1 K");
    ASSERT_TRUE(testsupport::waitUntil([&] { return logOrder(master, "rw").size() == 5; }));
    master.cli({"CLIENT", "KILL", "TYPE", "normal"});
    ASSERT_TRUE(a.until([&] { return a.errors.contains("5 record(s) the server already had"); }, 10000))
        << a.errors.toStdString();
    a.command("end");
    ASSERT_TRUE(a.until([&] { return a.count("status 99") == 1; }));
    ::kill(pid_t(replica.process.processId()), SIGCONT);
    EXPECT_TRUE(a.errors.contains("5 record(s) stored but not confirmed by a replica"))
        << a.errors.toStdString();
    expectEachOnce(counted(logOrder(master, "rw"), "K-"), "K-", 5);
}
