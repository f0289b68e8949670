// The library against a server that answers wrongly (a proxy in front of a real Redis server that
// breaks chosen replies): whatever it sends, the board's process neither crashes, hangs, spins nor
// loses a record, the user is told of the trouble once, and the session ends when asked.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <memory>

#include "native_test_support.h"
#include "resp_proxy.h"

namespace {

using nativetest::Peer;
using nativetest::RespProxy;
using nativetest::Server;
using Break = RespProxy::Break;

struct Case {
    const char* name;
    std::vector<RespProxy::Rule> rules;
    bool heals;               // the rules break a few replies, then the session must work
    const char* spin = "";    // a command the library must not repeat in a loop
    int maxCount = 0;         // its bound over the test's window
    const char* logged = "";  // what the log must say
    bool quiet = false;       // the user is told nothing at all
};

// CLUSTER SLOTS naming these nodes (the proxy as %PROXY%) for every slot.
std::string slotsNaming(const std::vector<std::string>& ports) {
    std::string out = "*1\r\n*" + std::to_string(2 + ports.size()) + "\r\n:0\r\n:16383\r\n";
    for (const auto& port : ports) out += "*2\r\n$9\r\n127.0.0.1\r\n:" + port + "\r\n";
    return out;
}

std::string withProxy(std::string text, int port) {
    for (auto at = text.find("%PROXY%"); at != std::string::npos; at = text.find("%PROXY%"))
        text.replace(at, 7, std::to_string(port));
    return text;
}

// INFO replication of a master with N replicas.
std::string infoWithReplicas(int n) {
    const std::string text = "# Replication\r\nrole:master\r\nconnected_slaves:" + std::to_string(n) + "\r\n";
    return "$" + std::to_string(text.size()) + "\r\n" + text + "\r\n";
}

std::vector<Case> cases() {
    auto named = RespProxy::named;
    return {
        {"AppendOfTheWrongType",
         {{named("EVAL", {}), Break::replace, ":1\r\n", 1}},
         true,
         "",
         0,
         "the server answered the append with an integer"},
        {"AppendCutOff", {{named("EVAL", {}), Break::cut, "", 1}}, true},
        {"InfoOfTheWrongType",
         {{named("INFO", {}), Break::replace, "+OK\r\n", 1}},
         true,
         "",
         0,
         "the server answered INFO with the status 'OK'"},
        {"XreadOfTheWrongTypeAlways",
         {{named("XREAD", {}), Break::replace, "+OK\r\n", -1}},
         false,
         "XREAD",
         10,
         "the server answered XREAD with the status 'OK'"},
        {"SubscribeOfTheWrongType", {{named("SUBSCRIBE", {}), Break::replace, "+OK\r\n", 2}}, true},
        {"ClusterSlotsOfTheWrongShape",
         {{named("CLUSTER", "SLOTS"), Break::replace, "*1\r\n:5\r\n", 2}},
         true,
         "",
         0,
         "the server answered CLUSTER SLOTS with an array of 1"},
        {"AReplyNobodyAskedFor",
         {{named("HSET", {}), Break::unasked, "+OK\r\n", 1}},
         true,
         "",
         0,
         "a reply nobody asked for"},
        {"AStatusWithoutEnd",
         {{named("GET", {}), Break::endless, "", 1}},
         true,
         "",
         0,
         "did not answer for 5 s"},
        {"AStatusWithoutEndAlways",
         {{named("GET", {}), Break::endless, "", -1}},
         false,
         "GET",
         4,
         "did not answer for 5 s"},
        {"AReplyOf2GiB",
         {{named("XRANGE", {}), Break::oversized, "", 1}},
         true,
         "",
         0,
         "sent a reply larger than 256 MiB"},
        {"WaitOfTheWrongTypeAlways",
         {{named("INFO", {}), Break::replace, infoWithReplicas(1), -1},
          {named("WAIT", {}), Break::replace, "+OK\r\n", -1}},
         false,
         "WAIT",
         8,
         "the server answered WAIT with the status 'OK'"},
        // The slot moved between finding its node and subscribing to its notices: followed quietly.
        {"SsubscribeMovedWhileLinking",
         {{named("CLUSTER", "SLOTS"), Break::replace, slotsNaming({"%PROXY%"}), -1},
          {named("SSUBSCRIBE", {}), Break::replace, "-MOVED 1234 127.0.0.1:%PROXY%\r\n", 1}},
         true,
         "",
         0,
         "the notice channel's slot moved",
         true},
    };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WrongServer : public testing::TestWithParam<Case> {};

using nativetest::logTags;

qint64 residentKiB(qint64 pid) {
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

}  // namespace

TEST_P(WrongServer, NoCrashNoHangNoSpinNothingLostToldOnce) {
    const Case& c = GetParam();
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    RespProxy proxy(redis.port);
    ASSERT_TRUE(proxy.ok());
    for (auto rule : c.rules) {
        rule.text = withProxy(rule.text, proxy.port());
        proxy.add(rule);
    }

    Peer a;
    a.start(proxy.port(), "a", 0, "ws");
    a.command("burst 20 p1 A");
    qint64 peakKiB = 0;
    auto alive = [&] {
        peakKiB = std::max(peakKiB, residentKiB(a.process.processId()));
        return a.process.state() == QProcess::Running;
    };
    if (c.heals) {
        ASSERT_TRUE(a.until([&] { return !alive() || a.count("status 7") >= 1; }, 20000))
            << a.errors.toStdString();
        ASSERT_TRUE(testsupport::waitUntil([&] { return logTags(redis, "ws").size() == 20; }, 10000))
            << a.errors.toStdString();
        nativetest::expectEachOnce(logTags(redis, "ws"), "A-", 20);
        // Live again both ways: a peer on the real server sees what A draws now.
        Peer b;
        b.start(redis.port, "b", 1, "ws");
        ASSERT_TRUE(b.until([&] { return b.count("status 7") == 1; }));
        a.command("burst 5 p1 L");
        EXPECT_TRUE(b.until([&] { return b.tags("L-").size() == 5; })) << a.errors.toStdString();
    } else {
        // Broken for good: the library keeps trying, ever more slowly.
        testsupport::waitUntil([&] { return !alive(); }, 8000);
        EXPECT_LE(proxy.count(c.spin), c.maxCount) << c.spin;
        // What the server took is in the log once; nothing is lost from the queue meanwhile.
        const auto tags = logTags(redis, "ws");
        for (const auto& [tag, n] : tags) EXPECT_EQ(n, 1) << tag.toStdString();
    }
    EXPECT_TRUE(alive()) << a.errors.toStdString();
    EXPECT_LE(a.count("status 3"), c.quiet ? 0 : 1) << a.errors.toStdString();
    EXPECT_LE(a.count("status 4"), 1);
    if (*c.logged) {
        EXPECT_TRUE(a.errors.contains(c.logged)) << a.errors.toStdString();
        EXPECT_EQ(a.errors.count(c.logged), 1) << "the reason is logged once per change";
    }
    EXPECT_LT(peakKiB, 200 * 1024) << "resident memory";

    // The session ends when asked, whatever the server is doing.
    QElapsedTimer ending;
    ending.start();
    a.command("end");
    ASSERT_TRUE(a.until([&] { return a.count("status 99") == 1; }, 3000)) << a.errors.toStdString();
    EXPECT_LT(ending.elapsed(), 1500);
    a.command("quit");
    EXPECT_TRUE(a.process.waitForFinished(3000));
}

INSTANTIATE_TEST_SUITE_P(Cases, WrongServer, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// Known alive within 5 s: a link whose keep-alive is never answered is given up 5 s after its last
// reply, the ping having gone after 2 s of quiet, not 5 s after the ping.
TEST(QuietLink, ALinkWhosePingGoesUnansweredIsGivenUpFiveSecondsAfterItsLastReply) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    RespProxy proxy(redis.port);
    ASSERT_TRUE(proxy.ok());
    proxy.add({RespProxy::named("PING"), Break::endless, "", 1});
    Peer a;
    a.start(proxy.port(), "a", 0, "ql");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return proxy.count("PING") > 0; }, 10000));
    QElapsedTimer sincePing;
    sincePing.start();
    ASSERT_TRUE(a.until([&] { return a.count("status 3") == 1; }, 8000)) << a.errors.toStdString();
    EXPECT_LT(sincePing.elapsed(), 4500) << a.errors.toStdString();
    EXPECT_TRUE(a.errors.contains("did not answer for 5 s")) << a.errors.toStdString();
    EXPECT_TRUE(a.until([&] { return a.count("status 7") == 2; }, 10000)) << a.errors.toStdString();
}

// The node last used takes connections and never answers any more (its machine hangs); the node
// that holds the session, which the cluster named, is found within a few attempts, and what was
// drawn meanwhile reaches it once.
TEST(SilentNode, WhenTheNodeLastUsedStopsAnsweringTheHolderTheClusterNamedIsFound) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    RespProxy proxy(redis.port);
    ASSERT_TRUE(proxy.ok());
    proxy.add({RespProxy::named("CLUSTER", "SLOTS"), Break::replace,
               withProxy(slotsNaming({"%PROXY%", std::to_string(redis.port)}), proxy.port()), -1});
    Peer a;
    a.start(proxy.port(), "a", 0, "sn");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    proxy.add({RespProxy::any(), Break::silent, "", -1});
    a.command("burst 5 p1 N");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 2; }, 20000)) << a.errors.toStdString();
    EXPECT_TRUE(testsupport::waitUntil([&] { return logTags(redis, "sn").size() == 5; }, 5000));
    nativetest::expectEachOnce(logTags(redis, "sn"), "N-", 5);
    EXPECT_EQ(a.count("status 3"), 1) << a.errors.toStdString();
}

namespace {

// A server that takes the join and then breaks now and then, for good: the user is told once, the
// attempts grow rarer up to 5 s apart, and every record drawn meanwhile is in the log once.
struct Flaky {
    const char* name;
    std::vector<RespProxy::Rule> rules;  // from the moment the session has joined
    int maxConnections;                  // over the window
    int status4;                         // how often status 4 comes (at most)
    bool fromStart = false;              // the rules hold from the first connection on
};

void PrintTo(const Flaky& c, std::ostream* os) { *os << c.name; }

class FlakyServer : public testing::TestWithParam<Flaky> {};

std::vector<Flaky> flaky() {
    auto named = RespProxy::named;
    return {
        {"KeepAliveOfTheWrongType", {{named("PING", {}), Break::replace, ":1\r\n", -1}}, 40, 0},
        {"KeepAliveAnError", {{named("PING", {}), Break::replace, "-ERR no\r\n", -1}}, 40, 0},
        {"KeepAliveCutOff", {{named("PING", {}), Break::cut, "", -1}}, 40, 0},
        {"WaitOfTheWrongType",
         {{named("INFO", {}), Break::replace, infoWithReplicas(1), -1},
          {named("WAIT", {}), Break::replace, "+OK\r\n", -1}},
         40,
         1,
         true},
        // Two nodes that send the session to each other (%PROXY% and %OTHER%): an outage failed at once.
        {"MovedPingPong",
         {{named("XREAD", {}), Break::replace, "-MOVED 1 127.0.0.1:%OTHER%\r\n", -1}},
         70,
         1},
    };
}

}  // namespace

TEST_P(FlakyServer, IsToldOnceRetriedEverMoreRarelyAndLosesNothing) {
    const Flaky& c = GetParam();
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    RespProxy proxy(redis.port), other(redis.port);
    ASSERT_TRUE(proxy.ok() && other.ok());
    // Each rule on both nodes, %OTHER% naming the other one.
    auto naming = [](std::string text, int port) {
        for (auto at = text.find("%OTHER%"); at != std::string::npos; at = text.find("%OTHER%"))
            text.replace(at, 7, std::to_string(port));
        return text;
    };
    auto breakBoth = [&] {
        for (const auto& rule : c.rules) {
            auto here = rule, there = rule;
            here.text = naming(rule.text, other.port());
            there.text = naming(rule.text, proxy.port());
            proxy.add(here);
            other.add(there);
        }
    };
    if (c.fromStart) breakBoth();
    Peer a;
    a.start(proxy.port(), "a", 0, "fl");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; })) << a.errors.toStdString();
    const int before = c.fromStart ? 0 : proxy.connections() + other.connections();
    if (!c.fromStart) breakBoth();
    a.command("paced 16 1000 p1 F");
    a.until([] { return false; }, 20000);
    const int connections = proxy.connections() + other.connections() - before;
    std::fprintf(stderr, "[%s] 20 s: %d status(es) 3, %d status(es) 4, %d connection(s)\n", c.name,
                 a.count("status 3"), a.count("status 4"), connections);
    EXPECT_EQ(a.count("status 3"), 1) << a.errors.toStdString();
    EXPECT_LE(a.count("status 4"), c.status4) << a.errors.toStdString();
    EXPECT_LE(connections, c.maxConnections);
    EXPECT_TRUE(a.process.state() == QProcess::Running);
    // Whatever the server took is in the log once.
    for (const auto& [tag, n] : logTags(redis, "fl")) EXPECT_EQ(n, 1) << tag.toStdString();
    QElapsedTimer ending;
    ending.start();
    a.command("end");
    ASSERT_TRUE(a.until([&] { return a.count("status 99") == 1; }, 3000)) << a.errors.toStdString();
    EXPECT_LT(ending.elapsed(), 1500);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlakyServer, testing::ValuesIn(flaky()),
                         [](const testing::TestParamInfo<Flaky>& info) { return std::string(info.param.name); });

// The session's end while an attempt walks twelve nodes that take connections and never answer:
// every wait is cut short, not only the first node's.
TEST(SilentNode, TheEndComesWithinASecondWhileAnAttemptWalksTwelveSilentNodes) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    RespProxy proxy(redis.port);
    ASSERT_TRUE(proxy.ok());
    std::vector<std::unique_ptr<QTcpServer>> silent;
    std::vector<std::string> ports{"%PROXY%"};
    for (int i = 0; i < 12; ++i) {
        silent.push_back(std::make_unique<QTcpServer>());
        ASSERT_TRUE(silent.back()->listen(QHostAddress::LocalHost, 0));
        ports.push_back(std::to_string(silent.back()->serverPort()));
    }
    proxy.add({RespProxy::named("CLUSTER", "SLOTS"), Break::replace, withProxy(slotsNaming(ports), proxy.port()), -1});
    Peer a;
    a.start(proxy.port(), "a", 0, "tw");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    proxy.add({RespProxy::any(), Break::silent, "", -1});
    ASSERT_TRUE(a.until([&] { return a.count("status 3") == 1; }, 10000)) << a.errors.toStdString();
    a.until([] { return false; }, 1200);  // well into the walk
    QElapsedTimer ending;
    ending.start();
    a.command("end");
    ASSERT_TRUE(a.until([&] { return a.count("status 99") == 1; }, 3000)) << a.errors.toStdString();
    std::fprintf(stderr, "end took %lld ms\n", static_cast<long long>(ending.elapsed()));
    EXPECT_LT(ending.elapsed(), 1000) << a.errors.toStdString();
}
