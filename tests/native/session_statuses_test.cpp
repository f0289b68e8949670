// What a board is told, in order, when a scripted server (a proxy in front of a real Redis server)
// goes away, goes silent, sends the session round in circles, is too old, or is cut off while the
// board leaves: the statuses say what happens to the session, and nothing when nothing does.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstring>

#include "native_test_support.h"
#include "resp_proxy.h"

namespace {

using nativetest::Peer;
using nativetest::RespProxy;
using nativetest::Server;
using Break = RespProxy::Break;

std::string withPort(std::string text, const char* mark, int port) {
    const std::string m(mark);
    for (auto at = text.find(m); at != std::string::npos; at = text.find(m))
        text.replace(at, m.size(), std::to_string(port));
    return text;
}

int logLength(Server& redis, const QString& session) {
    return redis.cli({"XLEN", "wb:{" + session + "}:log"}).toInt();
}

}  // namespace

// One outage told and recovered, then the server goes for good a moment later, long before the
// outage would have settled: the user is told again, and told back once it returns.
TEST(SessionStatuses, AServerLostSoonAfterARecoveredOutageIsToldAgain) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    RespProxy proxy(redis.port);
    ASSERT_TRUE(proxy.ok());
    Peer a;
    a.start(proxy.port(), "a", 0, "again");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; })) << a.errors.toStdString();

    proxy.setDown(true);
    ASSERT_TRUE(a.until([&] { return a.count("status 4") == 1; }, 15000)) << a.errors.toStdString();
    proxy.setDown(false);
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 2; }, 20000)) << a.errors.toStdString();

    proxy.setDown(true);
    a.command("burst 3 p1 G");
    ASSERT_TRUE(a.until([&] { return a.count("status 4") == 2; }, 30000)) << a.errors.toStdString();
    EXPECT_EQ(a.statuses(), "0 1 2 7 3 4 2 7 3 4");

    proxy.setDown(false);
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 3; }, 30000)) << a.errors.toStdString();
    EXPECT_EQ(a.statuses(), "0 1 2 7 3 4 2 7 3 4 2 7");
    EXPECT_TRUE(testsupport::waitUntil([&] { return logLength(redis, "again") == 3; }));
}

// Servers that take connections and answer nothing: every attempt waits its full time, and still
// status 4 comes while status 3's toast is up.
TEST(SessionStatuses, ServersGoneSilentAreToldFailedWhileTheFirstToastIsUp) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    RespProxy proxy(redis.port);
    ASSERT_TRUE(proxy.ok());
    Peer a;
    a.start(proxy.port(), "a", 0, "quiet");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; })) << a.errors.toStdString();

    proxy.add({RespProxy::any(), Break::silent, "", -1});
    a.command("burst 3 p1 Q");
    ASSERT_TRUE(a.until([&] { return a.count("status 4") == 1; }, 20000)) << a.errors.toStdString();
    std::fprintf(stderr, "status 4 came %lld ms after status 3\n",
                 static_cast<long long>(a.firstAt("status 4") - a.firstAt("status 3")));
    proxy.clear();
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 2; }, 20000)) << a.errors.toStdString();
    EXPECT_EQ(a.statuses(), "0 1 2 7 3 4 2 7");
    EXPECT_TRUE(testsupport::waitUntil([&] { return logLength(redis, "quiet") == 3; }));
}

namespace {

// Two nodes (%PROXY% and %OTHER%) that send the session to each other from the first command
// named on, while the board looks for the session's node or joins it.
struct PingPong {
    const char* name;
    const char* command;
    const char* before;  // what the board is told before the outage
};

void PrintTo(const PingPong& c, std::ostream* os) { *os << c.name; }

class MovedPingPong : public testing::TestWithParam<PingPong> {};

}  // namespace

// Failed once (statuses 3 and 4), then asked ever more rarely, and told back once the slot stays put.
TEST_P(MovedPingPong, WhileConnectingIsFailedOnceThenBackedOff) {
    const PingPong& c = GetParam();
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    RespProxy proxy(redis.port), other(redis.port);
    ASSERT_TRUE(proxy.ok() && other.ok());
    const std::string moved = "-MOVED 1 127.0.0.1:%OTHER%\r\n";
    proxy.add({RespProxy::named(c.command), Break::replace, withPort(moved, "%OTHER%", other.port()), -1});
    other.add({RespProxy::named(c.command), Break::replace, withPort(moved, "%OTHER%", proxy.port()), -1});
    Peer a;
    a.start(proxy.port(), "a", 0, "pp");
    a.command("burst 4 p1 P");
    ASSERT_TRUE(a.until([&] { return a.count("status 4") == 1; }, 15000)) << a.errors.toStdString();
    const int atFailure = proxy.connections() + other.connections();
    a.until([] { return false; }, 10000);
    const int backedOff = proxy.connections() + other.connections() - atFailure;
    std::fprintf(stderr, "[%s] %d connection(s) before status 4, %d in the 10 s after it\n", c.name,
                 atFailure, backedOff);
    EXPECT_EQ(a.statuses(), QString(c.before) + " 3 4") << a.errors.toStdString();
    // Attempts 0.5, 1, 2, 4 and 5 s apart (SessionLife's tests give the waits), not a few every
    // second; a slower machine only makes fewer.
    EXPECT_LE(backedOff, 40);
    EXPECT_EQ(a.errors.count("the session's slot keeps moving"), 1) << a.errors.toStdString();

    proxy.clear();
    other.clear();
    EXPECT_TRUE(testsupport::waitUntil([&] { return logLength(redis, "pp") == 4; }, 20000));
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }, 40000)) << a.errors.toStdString();
    EXPECT_EQ(a.statuses(), QString(c.before) + " 3 4 2 7");
}

INSTANTIATE_TEST_SUITE_P(Cases, MovedPingPong,
                         testing::Values(PingPong{"LookingForTheNode", "EXISTS", "0 1"},
                                         PingPong{"Joining", "HSET", "0 1 2"}),
                         [](const testing::TestParamInfo<PingPong>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// HELLO's answer (RESP2) of a server of this version.
std::string helloOf(const std::string& version) {
    auto bulk = [](const std::string& s) { return "$" + std::to_string(s.size()) + "\r\n" + s + "\r\n"; };
    return "*14\r\n" + bulk("server") + bulk("redis") + bulk("version") + bulk(version) + bulk("proto") +
           ":2\r\n" + bulk("id") + ":7\r\n" + bulk("mode") + bulk("cluster") + bulk("role") + bulk("master") +
           bulk("modules") + "*0\r\n";
}

struct Version {
    const char* name;
    std::vector<RespProxy::Rule> rules;
    const char* told;    // the statuses of the first seconds
    const char* logged;  // what the log says of the server
};

void PrintTo(const Version& c, std::ostream* os) { *os << c.name; }

class ServerVersion : public testing::TestWithParam<Version> {};

std::vector<Version> versions() {
    const std::string slotsReply = "*1\r\n*3\r\n:0\r\n:16383\r\n*2\r\n$9\r\n127.0.0.1\r\n:%PROXY%\r\n";
    const auto info5 = [] {
        const std::string text = "# Server\r\nredis_version:5.0.14\r\nredis_mode:standalone\r\n";
        return "$" + std::to_string(text.size()) + "\r\n" + text + "\r\n";
    }();
    // What Redis 6.2 refuses: a script's flags line, and sharded pub/sub.
    const RespProxy::Rule shebang{
        [](const std::vector<std::string>& c) {
            return c.size() > 1 && c[0] == "EVAL" && c[1].rfind("#!", 0) == 0;
        },
        Break::replace,
        "-ERR Error compiling script (new function): user_script:1: unexpected symbol "
        "near '#'\r\n",
        -1};
    const RespProxy::Rule sharded{[](const std::vector<std::string>& c) {
                                      return !c.empty() && (c[0] == "SSUBSCRIBE" || c[0] == "SPUBLISH");
                                  },
                                  Break::replace, "-ERR unknown command\r\n", -1};
    return {
        {"A62ClusterTakesTheSession",
         {{RespProxy::named("HELLO"), Break::replace, helloOf("6.2.14"), -1},
          {RespProxy::named("CLUSTER", "SLOTS"), Break::replace, slotsReply, -1},
          shebang,
          sharded},
         "0 1 2 7",
         ""},
        {"A60ServerIsRefusedAtJoin",
         {{RespProxy::named("HELLO"), Break::replace, helloOf("6.0.20"), -1}},
         "0 1 3 4",
         "runs Redis 6.0.20; the board needs Redis 6.2 or later"},
        {"A50ServerWithoutHelloIsRefusedAtJoin",
         {{RespProxy::named("HELLO"), Break::replace, "-ERR unknown command 'HELLO'\r\n", -1},
          {RespProxy::named("INFO", "SERVER"), Break::replace, info5, -1}},
         "0 1 3 4",
         "runs Redis 5.0.14; the board needs Redis 6.2 or later"},
    };
}

}  // namespace

TEST_P(ServerVersion, IsTakenFrom62OnAndAnOlderOneIsAFailureToJoin) {
    const Version& c = GetParam();
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    RespProxy proxy(redis.port);
    ASSERT_TRUE(proxy.ok());
    for (auto rule : c.rules) {
        rule.text = withPort(rule.text, "%PROXY%", proxy.port());
        proxy.add(rule);
    }
    // A status stored: the participant asks the owner for none.
    redis.cli({"SET", "wb:{ver}:status", R"({"cp":0,"pd":[{"id":"p1"}],"ts":1})"});
    Peer a, b;
    a.start(proxy.port(), "a", 0, "ver");
    b.start(redis.port, "b", 1, "ver");
    ASSERT_TRUE(b.until([&] { return b.count("status 7") == 1; })) << b.errors.toStdString();
    a.command("burst 3 p1 V");
    ASSERT_TRUE(a.until([&] { return a.statuses().startsWith(c.told); }, 15000))
        << a.statuses().toStdString() << "\n"
        << a.errors.toStdString();
    if (*c.logged) {
        EXPECT_TRUE(a.until([&] { return a.errors.contains(c.logged); })) << a.errors.toStdString();
        EXPECT_EQ(a.errors.count(c.logged), 1);
        EXPECT_EQ(logLength(redis, "ver"), 0);
        return;
    }
    // Records and notices both ways, the notices on plain pub/sub across the cluster.
    EXPECT_TRUE(b.until([&] { return b.tags("V-").size() == 3; })) << a.errors.toStdString();
    a.command(R"(laser {"is_active":true,"from":"a"})");
    EXPECT_TRUE(b.until([&] { return b.count(R"(event laserPen {"is_active":true,"from":"a"})") == 1; }));
    b.command(R"(laser {"is_active":true,"from":"b"})");
    EXPECT_TRUE(a.until([&] { return a.count(R"(event laserPen {"is_active":true,"from":"b"})") == 1; }));
    // 47: the participant asked for the owner's status, if it joined after the owner listened.
    EXPECT_EQ(a.statuses().remove(" 47"), "0 1 2 7") << a.errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerVersion, testing::ValuesIn(versions()),
                         [](const testing::TestParamInfo<Version>& info) {
                             return std::string(info.param.name);
                         });

// The way out of a board whose server went silent with records on their way: leaving (or closing)
// and ending tell nothing but status 99, and name once what was not delivered.
TEST(SessionStatuses, ACutOffBoardsWayOutTellsOnlyItsEndAndNamesWhatWasNotSent) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    // Cut off a moment ago, or for most of the 5 s after which a link is given up, so that this
    // happens on the way out.
    const std::vector<std::pair<const char*, int>> ways{
        {"leave", 1000}, {"close", 1000}, {"leave", 4300}, {"close", 4300}};
    for (const auto& [way, quietMs] : ways) {
        SCOPED_TRACE(std::string(way) + " after " + std::to_string(quietMs) + " ms");
        RespProxy proxy(redis.port);
        ASSERT_TRUE(proxy.ok());
        Peer a;
        a.start(proxy.port(), "a", std::strcmp(way, "close") == 0 ? 0 : 1,
                QString("%1%2").arg(way).arg(quietMs));
        ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; })) << a.errors.toStdString();
        proxy.add({RespProxy::any(), Break::silent, "", -1});
        a.command("burst 4 p1 W");
        a.until([] { return false; }, quietMs);
        QElapsedTimer out;
        out.start();
        const int leaving = a.command(way);
        a.command("end");
        ASSERT_TRUE(a.until([&] { return a.count("status 99") == 1; }, 30000)) << a.errors.toStdString();
        std::fprintf(stderr, "[%s, cut off %d ms before] the way out took %lld ms\n", way, quietMs,
                     static_cast<long long>(out.elapsed()));
        // Once the board's call has returned, nothing but the end. Before it, the link may have been
        // given up already (a loaded machine takes its time): that outage is told as any other.
        EXPECT_EQ(a.statusesAfter(leaving), "99") << a.errors.toStdString();
        const QString before = a.statusesBefore(leaving);
        EXPECT_TRUE(before == "0 1 2 7" || before == "0 1 2 7 3" || before == "0 1 2 7 3 4")
            << before.toStdString() << "\n"
            << a.errors.toStdString();
        // The 4 records are named once, by what became of them.
        static const QRegularExpression named(R"((\d+) record\(s\) [^\n]* the end)");
        int total = 0, lines = 0;
        for (auto it = named.globalMatch(a.errors); it.hasNext(); ++lines)
            total += it.next().captured(1).toInt();
        EXPECT_EQ(total, 4) << a.errors.toStdString();
        EXPECT_LE(lines, 2) << a.errors.toStdString();
        EXPECT_FALSE(a.errors.contains("refused status")) << a.errors.toStdString();
    }
}
