// Sessions on a Redis Cluster of three masters with a replica each, started on loopback ports:
// boards reach any session through one seed node (redirections followed, notices on the shard),
// the loss of a session's master loses no acknowledged record and doubles none, and a session
// whose slot moves to another master follows it.
#include <gtest/gtest.h>

#include "native_test_support.h"

namespace {

using nativetest::Cluster;
using nativetest::expectEachOnce;
using nativetest::Peer;

// A board may get a record twice when its sender sends it again (the lost master had handed it to
// the readers but not to its replica); the board skips the second (ResendPath), so only presence
// counts for the boards that were there.
void expectEach(const std::map<QString, int>& tags, const QString& prefix, int n) {
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(tags.count(prefix + QString::number(i))) << (prefix + QString::number(i)).toStdString();
}

QString logKey(const QString& session) { return "wb:{" + session + "}:log"; }

// Session ids whose slots lie on `count` different masters.
std::vector<QString> sessionsOnDifferentMasters(Cluster& cluster, int count) {
    std::vector<QString> out;
    std::vector<int> masters;
    for (int i = 0; i < 200 && int(out.size()) < count; ++i) {
        const QString id = QString("cs%1").arg(i);
        const int master = cluster.masterOf(logKey(id));
        if (master && std::find(masters.begin(), masters.end(), master) == masters.end()) {
            masters.push_back(master);
            out.push_back(id);
        }
    }
    return out;
}

// The cluster's slot of a key (CRC16 of its hash tag).
int slotOf(const QByteArray& key) {
    QByteArray tag = key;
    const int open = key.indexOf('{'), close = key.indexOf('}', open + 1);
    if (open >= 0 && close > open + 1) tag = key.mid(open + 1, close - open - 1);
    uint16_t crc = 0;
    for (char c : tag) {
        crc ^= uint16_t(uint8_t(c)) << 8;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc % 16384;
}

}  // namespace

TEST(Cluster, SessionsOnThreeMastersWorkThroughOneSeedNode) {
    Cluster cluster;
    if (!nativetest::haveRedis()) GTEST_SKIP() << "redis-server not available";
    ASSERT_TRUE(cluster.start());
    const auto sessions = sessionsOnDifferentMasters(cluster, 3);
    ASSERT_EQ(sessions.size(), 3u);
    const int seed = cluster.ports[0];

    std::vector<std::unique_ptr<Peer>> owners, guests;
    for (const QString& s : sessions) {
        owners.push_back(std::make_unique<Peer>());
        owners.back()->start(seed, "o", 0, s);
    }
    for (size_t i = 0; i < sessions.size(); ++i) {
        Peer& o = *owners[i];
        ASSERT_TRUE(o.until([&] { return o.count("status 7") == 1; }, 10000)) << o.errors.toStdString();
        o.command(R"(send status {"cp":0,"pd":[{"id":"p1"}],"ts":1})");
        o.command("burst 200 p1 " + sessions[i]);
        guests.push_back(std::make_unique<Peer>());
        guests.back()->start(seed, "g", 1, sessions[i]);
    }
    for (size_t i = 0; i < sessions.size(); ++i) {
        Peer& o = *owners[i];
        Peer& g = *guests[i];
        ASSERT_TRUE(g.until([&] { return g.tags(sessions[i] + "-").size() == 200; }, 10000));
        // Live both ways, the laser on the session's shard only.
        g.command("burst 5 p1 G" + sessions[i]);
        ASSERT_TRUE(o.until([&] { return o.tags("G" + sessions[i] + "-").size() == 5; }));
        o.command(R"(laser {"is_active":true})");
        ASSERT_TRUE(g.until([&] { return g.count(R"(event laserPen {"is_active":true})") == 1; }));
        EXPECT_EQ(cluster.masterOf(logKey(sessions[i])) > 0, true);
        EXPECT_EQ(nativetest::cliAt(cluster.masterOf(logKey(sessions[i])), {"XLEN", logKey(sessions[i])}),
                  "206");
    }
    for (size_t i = 0; i < sessions.size(); ++i) {
        Peer late;
        late.start(seed, "l", 1, sessions[i]);
        ASSERT_TRUE(late.until([&] { return late.count("status 7") == 1; }, 10000));
        expectEachOnce(late.tags(sessions[i] + "-"), sessions[i] + "-", 200);
        expectEachOnce(late.tags("G" + sessions[i] + "-"), "G" + sessions[i] + "-", 5);
        // The other sessions' records stay where they are.
        for (size_t k = 0; k < sessions.size(); ++k) {
            if (k != i) {
                EXPECT_EQ(late.tags(sessions[k] + "-").size(), 0u);
            }
        }
    }
}

TEST(Cluster, AMasterLostWhileTwoBoardsDrawLosesAndDoublesNothing) {
    Cluster cluster;
    if (!nativetest::haveRedis()) GTEST_SKIP() << "redis-server not available";
    ASSERT_TRUE(cluster.start());
    const QString session = sessionsOnDifferentMasters(cluster, 1).at(0);
    const int master = cluster.masterOf(logKey(session));
    int seed = 0;
    for (int port : cluster.ports)
        if (port != master) seed = port;

    Peer a, b;
    a.start(seed, "a", 0, session);
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }, 10000));
    a.command(R"(send status {"cp":0,"pd":[{"id":"p1"}],"ts":1})");
    b.start(seed, "b", 1, session);
    ASSERT_TRUE(b.until([&] { return b.count("status 7") == 1; }, 10000));
    a.command("paced 150 20 p1 A");
    b.command("paced 150 20 p1 B");
    ASSERT_TRUE(b.until([&] { return b.tags("A-").size() >= 40; }, 10000));
    cluster.kill(master);

    // The replica takes over; both reconnect and everything of each reaches the other.
    ASSERT_TRUE(a.until([&] { return a.count("status 7") >= 2; }, 30000)) << a.errors.toStdString();
    ASSERT_TRUE(b.until([&] { return b.count("status 7") >= 2; }, 30000)) << b.errors.toStdString();
    ASSERT_TRUE(a.until([&] { return a.tags("B-").size() == 150; }, 20000)) << a.errors.toStdString();
    ASSERT_TRUE(b.until([&] { return b.tags("A-").size() == 150; }, 20000)) << b.errors.toStdString();
    // One outage told once, then the recovery: no failure in between while the cluster elects.
    for (Peer* p : {&a, &b}) {
        EXPECT_EQ(p->count("status 3"), 1) << p->errors.toStdString();
        EXPECT_EQ(p->count("status 4"), 0) << p->errors.toStdString();
    }
    expectEach(a.tags("B-"), "B-", 150);
    expectEach(b.tags("A-"), "A-", 150);
    EXPECT_NE(cluster.masterOf(logKey(session)), master);

    // The log holds every record exactly once: none acknowledged went missing, none went in twice.
    Peer late;
    late.start(seed, "c", 1, session);
    ASSERT_TRUE(late.until([&] { return late.count("status 7") == 1; }, 10000));
    expectEachOnce(late.tags("A-"), "A-", 150);
    expectEachOnce(late.tags("B-"), "B-", 150);
}

TEST(Cluster, ASessionWhoseSlotMigratesFollowsItToTheNewMaster) {
    Cluster cluster;
    if (!nativetest::haveRedis()) GTEST_SKIP() << "redis-server not available";
    ASSERT_TRUE(cluster.start());
    const auto sessions = sessionsOnDifferentMasters(cluster, 2);
    ASSERT_EQ(sessions.size(), 2u);
    const QString session = sessions[0];
    const int from = cluster.masterOf(logKey(session));
    const int to = cluster.masterOf(logKey(sessions[1]));
    const int seed = cluster.ports[0];

    Peer a, b;
    a.start(seed, "a", 0, session);
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }, 10000));
    a.command(R"(send status {"cp":0,"pd":[{"id":"p1"}],"ts":1})");
    a.command("burst 50 p1 A");
    b.start(seed, "b", 1, session);
    ASSERT_TRUE(b.until([&] { return b.tags("A-").size() == 50; }, 10000));

    // Move the slot by hand, as redis-cli --cluster reshard does: importing, migrating, the keys, the owner.
    const QString slot = nativetest::cliAt(from, {"CLUSTER", "KEYSLOT", logKey(session)});
    const QString fromId = nativetest::cliAt(from, {"CLUSTER", "MYID"});
    const QString toId = nativetest::cliAt(to, {"CLUSTER", "MYID"});
    nativetest::cliAt(to, {"CLUSTER", "SETSLOT", slot, "IMPORTING", fromId});
    nativetest::cliAt(from, {"CLUSTER", "SETSLOT", slot, "MIGRATING", toId});
    const QStringList keys = nativetest::cliAt(from, {"CLUSTER", "GETKEYSINSLOT", slot, "100"}).split('\n');
    ASSERT_FALSE(keys.isEmpty());
    nativetest::cliAt(
        from, QStringList{"MIGRATE", "127.0.0.1", QString::number(to), "", "0", "5000", "KEYS"} + keys);
    for (int port : cluster.ports) nativetest::cliAt(port, {"CLUSTER", "SETSLOT", slot, "NODE", toId});
    ASSERT_TRUE(testsupport::waitUntil([&] { return cluster.masterOf(logKey(session)) == to; }, 10000));

    // Both follow the slot; what they draw afterwards reaches the other and a late joiner.
    b.command("burst 20 p1 B");
    a.command("burst 20 p1 C");
    ASSERT_TRUE(a.until([&] { return a.tags("B-").size() == 20; }, 20000)) << a.errors.toStdString();
    ASSERT_TRUE(b.until([&] { return b.tags("C-").size() == 20; }, 20000)) << b.errors.toStdString();
    // Laser samples are dropped while a board re-subscribes: a few tries reach it on the new shard.
    bool laser = false;
    for (int i = 0; i < 10 && !laser; ++i) {
        a.command(R"(laser {"is_active":true})");
        laser = b.until([&] { return b.count(R"(event laserPen {"is_active":true})") >= 1; }, 1000);
    }
    EXPECT_TRUE(laser);
    Peer late;
    late.start(seed, "c", 1, session);
    ASSERT_TRUE(late.until([&] { return late.count("status 7") == 1; }, 10000));
    expectEachOnce(late.tags("A-"), "A-", 50);
    expectEachOnce(late.tags("B-"), "B-", 20);
    expectEachOnce(late.tags("C-"), "C-", 20);
}

TEST(Cluster, AKeyByKeyMigrationAndAReshardWhileTwoBoardsDrawShowTheUsersNothing) {
    Cluster cluster;
    if (!nativetest::haveRedis()) GTEST_SKIP() << "redis-server not available";
    ASSERT_TRUE(cluster.start());
    // A session on one of the first slots, so that a reshard of one slot moves it.
    QString session;
    for (int i = 0; session.isEmpty() && i < 100000; ++i)
        if (slotOf(logKey(QString("mig%1").arg(i)).toUtf8()) == 0) session = QString("mig%1").arg(i);
    ASSERT_FALSE(session.isEmpty());
    const int from = cluster.masterOf(logKey(session));
    int to = 0;
    for (const QString& s : sessionsOnDifferentMasters(cluster, 3))
        if (cluster.masterOf(logKey(s)) != from && !to) to = cluster.masterOf(logKey(s));
    ASSERT_TRUE(from && to);
    const QString fromId = nativetest::cliAt(from, {"CLUSTER", "MYID"});
    const QString toId = nativetest::cliAt(to, {"CLUSTER", "MYID"});
    const int seed = cluster.ports[0];

    Peer a, b;
    a.start(seed, "a", 0, session);
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }, 10000));
    a.command(R"(send status {"cp":0,"pd":[{"id":"p1"}],"ts":1})");
    b.start(seed, "b", 1, session);
    ASSERT_TRUE(b.until([&] { return b.count("status 7") == 1; }, 10000));

    // Key by key, as an operator moves a slot by hand, while both draw.
    a.command("paced 120 25 p1 A");
    b.command("paced 120 25 p1 B");
    ASSERT_TRUE(b.until([&] { return b.tags("A-").size() >= 20; }, 10000));
    nativetest::cliAt(to, {"CLUSTER", "SETSLOT", "0", "IMPORTING", fromId});
    nativetest::cliAt(from, {"CLUSTER", "SETSLOT", "0", "MIGRATING", toId});
    const QStringList keys = nativetest::cliAt(from, {"CLUSTER", "GETKEYSINSLOT", "0", "100"}).split('\n');
    ASSERT_GE(keys.size(), 5);
    for (const QString& k : keys) {
        nativetest::cliAt(from, {"MIGRATE", "127.0.0.1", QString::number(to), k, "0", "5000"});
        testsupport::waitUntil([] { return false; }, 200);
    }
    // The new owner first, then the old one, then the others, as redis-cli does.
    std::vector<int> order{to, from};
    for (int port : cluster.ports)
        if (port != to && port != from) order.push_back(port);
    for (int port : order) nativetest::cliAt(port, {"CLUSTER", "SETSLOT", "0", "NODE", toId});
    ASSERT_TRUE(a.until([&] { return a.tags("B-").size() == 120; }, 30000)) << a.errors.toStdString();
    ASSERT_TRUE(b.until([&] { return b.tags("A-").size() == 120; }, 30000)) << b.errors.toStdString();

    // And back with redis-cli's reshard, again while both draw.
    a.command("paced 120 25 p1 C");
    b.command("paced 120 25 p1 D");
    ASSERT_TRUE(b.until([&] { return b.tags("C-").size() >= 20; }, 10000));
    QProcess reshard;
    reshard.start("redis-cli", {"--cluster", "reshard", QString("127.0.0.1:%1").arg(to), "--cluster-from",
                                toId, "--cluster-to", fromId, "--cluster-slots", "1", "--cluster-yes"});
    ASSERT_TRUE(reshard.waitForFinished(30000));
    ASSERT_EQ(reshard.exitCode(), 0) << reshard.readAllStandardError().toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return cluster.masterOf(logKey(session)) == from; }, 10000));
    ASSERT_TRUE(a.until([&] { return a.tags("D-").size() == 120; }, 30000)) << a.errors.toStdString();
    ASSERT_TRUE(b.until([&] { return b.tags("C-").size() == 120; }, 30000)) << b.errors.toStdString();

    for (Peer* p : {&a, &b}) {
        EXPECT_EQ(p->count("status 3"), 0) << p->errors.toStdString();
        EXPECT_EQ(p->count("status 7"), 1) << p->errors.toStdString();
    }
    Peer late;
    late.start(seed, "c", 1, session);
    ASSERT_TRUE(late.until([&] { return late.count("status 7") == 1; }, 10000));
    for (const char* tag : {"A-", "B-", "C-", "D-"}) expectEachOnce(late.tags(tag), tag, 120);
    expectEachOnce(a.tags("B-"), "B-", 120);
    expectEachOnce(b.tags("C-"), "C-", 120);
}

// A planned failover (CLUSTER FAILOVER on the session master's replica) and the way back while
// two boards draw: the blocked reads end with UNBLOCKED, writes meet a demoted master; both are a
// change of the session's node, followed quietly. No board hears of it, nothing is lost or doubled.
TEST(Cluster, APlannedFailoverAndItsWayBackShowTheUsersNothing) {
    Cluster cluster;
    if (!nativetest::haveRedis()) GTEST_SKIP() << "redis-server not available";
    ASSERT_TRUE(cluster.start());
    const QString session = sessionsOnDifferentMasters(cluster, 1).at(0);
    const int master = cluster.masterOf(logKey(session));
    auto replicaOf = [&](int port) {
        for (int p : cluster.ports) {
            const QString info = nativetest::cliAt(p, {"INFO", "replication"});
            if (info.contains("role:slave") && info.contains(QString("master_port:%1").arg(port))) return p;
        }
        return 0;
    };
    const int replica = replicaOf(master);
    ASSERT_NE(replica, 0);
    int seed = 0;
    for (int port : cluster.ports)
        if (port != master && port != replica) seed = port;

    Peer a, b;
    a.start(seed, "a", 0, session);
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }, 10000));
    a.command(R"(send status {"cp":0,"pd":[{"id":"p1"}],"ts":1})");
    b.start(seed, "b", 1, session);
    ASSERT_TRUE(b.until([&] { return b.count("status 7") == 1; }, 10000));
    a.command("paced 200 25 p1 A");
    b.command("paced 200 25 p1 B");
    ASSERT_TRUE(b.until([&] { return b.tags("A-").size() >= 20; }, 10000));
    // There, and back once the first has settled.
    for (const auto& [to, from] : {std::pair{replica, master}, std::pair{master, replica}}) {
        ASSERT_EQ(nativetest::cliAt(to, {"CLUSTER", "FAILOVER"}), "OK");
        ASSERT_TRUE(testsupport::waitUntil(
            [&, to = to] { return cluster.masterOf(logKey(session)) == to && replicaOf(to) != 0; }, 20000))
            << cluster.describe().toStdString();
        a.until([] { return false; }, 1000);
    }
    ASSERT_TRUE(a.until([&] { return a.tags("B-").size() == 200; }, 20000)) << a.errors.toStdString();
    ASSERT_TRUE(b.until([&] { return b.tags("A-").size() == 200; }, 20000)) << b.errors.toStdString();
    for (Peer* p : {&a, &b}) {
        EXPECT_EQ(p->count("status 3"), 0) << p->errors.toStdString();
        EXPECT_EQ(p->count("status 4"), 0) << p->errors.toStdString();
        EXPECT_EQ(p->count("status 7"), 1) << p->errors.toStdString();
        EXPECT_FALSE(p->errors.contains("refuses")) << p->errors.toStdString();
    }
    // Each board got each of the other's records once, and the log holds each once.
    expectEachOnce(a.tags("B-"), "B-", 200);
    expectEachOnce(b.tags("A-"), "A-", 200);
    Peer late;
    late.start(seed, "c", 1, session);
    ASSERT_TRUE(late.until([&] { return late.count("status 7") == 1; }, 10000));
    expectEachOnce(late.tags("A-"), "A-", 200);
    expectEachOnce(late.tags("B-"), "B-", 200);
}
