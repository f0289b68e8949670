// The stand-in network library against a real Redis server on a loopback port: the test plays the
// peer with redis-cli and the board's side with the real port and connection.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>

#include "mars/mars_connection.h"
#include "mars/mars_port_reader.h"
#include "platform/port_registry.h"
#include "support/test_support.h"

namespace {

class RedisServer {
public:
    bool start() {
        const QString server = QStandardPaths::findExecutable("redis-server");
        if (server.isEmpty() || QStandardPaths::findExecutable("redis-cli").isEmpty()) return false;
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) return false;
        port_ = probe.serverPort();
        probe.close();
        // As the embedded default runs it: an append-only file in a folder of its own.
        process_.start(server, {"--port", QString::number(port_), "--bind", "127.0.0.1", "--save", "",
                                "--appendonly", "yes", "--appendfsync", "everysec", "--dir", dir_.path()});
        if (!process_.waitForStarted()) return false;
        return testsupport::waitUntil([&] { return cli({"PING"}) == "PONG"; }, 10000);
    }
    ~RedisServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    [[nodiscard]] int port() const { return port_; }
    void setPassword(const QString& password) { password_ = password; }
    QString cli(const QStringList& args) {
        QProcess p;
        QStringList all{"-p", QString::number(port_)};
        if (!password_.isEmpty()) all << "-a" << password_ << "--no-auth-warning";
        p.start("redis-cli", all + args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    QString password_;
};

const QString kLog = "wb:{t1}:log";

struct Received {
    std::vector<int64_t> statuses;
    std::vector<PortEvent> events;
    std::vector<MarsHistory> histories;

    bool hasStatus(int64_t code) const {
        return std::find(statuses.begin(), statuses.end(), code) != statuses.end();
    }
    bool hasEvent(const std::string& kind, const std::string& json) const {
        for (const auto& e : events)
            if (e.kind == kind && e.json == json) return true;
        return false;
    }
};

std::vector<std::string> dumps(const std::vector<ordered_json>& list) {
    std::vector<std::string> out;
    for (const auto& j : list) out.push_back(j.dump());
    return out;
}

}  // namespace

TEST(StandInLibrary, JoinsLiveReconnectsAndEnds) {
    RedisServer redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    // What the peers did before this board joined.
    redis.cli({"HSET", "wb:{t1}:members", "peer", R"({"role":0,"version":2})"});
    redis.cli({"SET", "wb:{t1}:status", R"({"cp":0,"pd":[{"id":"p1"}],"ts":1})"});
    redis.cli(
        {"XADD", kLog, "*", "from", "peer", "kind", "syncActionData", "json", R"({"a_cp_id":"p1","n":1})"});

    QObject receiver;
    Received got;
    const int32_t port = PortRegistry::instance().open(&receiver, [&](PortMessage& m) {
        if (auto* s = std::get_if<PortStatus>(&m)) got.statuses.push_back(s->code);
        if (auto* e = std::get_if<PortEvent>(&m)) got.events.push_back(*e);
        if (auto* b = std::get_if<PortBytes>(&m)) {
            auto history = MarsPortReader::readHistory(b->data);
            if (history) got.histories.push_back(std::move(*history));
        }
    });

    qputenv("TAVRIN_MARS_LIBRARY",
            (QCoreApplication::applicationDirPath() + "/../src/libTavrinMars.so").toUtf8());
    std::unique_ptr<MarsConnection> mars;
    ASSERT_NO_THROW(mars = std::make_unique<MarsConnection>());
    mars->initializeQuorApi(const_cast<QuorApi*>(PortRegistry::api()));
    mars->registerPort(port);
    mars->setInfo("B", "200", 1, "t1", "100", QString("127.0.0.1:%1").arg(redis.port()));
    mars->setMoreInfo(200, 1);
    mars->startConnection();

    // Joining: connected, the owner's newer version, the full history, then "data handled".
    ASSERT_TRUE(testsupport::waitUntil([&] { return got.hasStatus(7); }));
    EXPECT_EQ(got.statuses, (std::vector<int64_t>{0, 1, 2, 24, 7}));
    ASSERT_EQ(got.histories.size(), 1u);
    EXPECT_EQ(got.histories[0].fetchType, 0);
    EXPECT_EQ(dumps(got.histories[0].envelopes), (std::vector<std::string>{R"({"a_cp_id":"p1","n":1})"}));
    EXPECT_EQ(got.histories[0].status["pd"][0]["id"], "p1");

    // Live: a peer's action arrives; our own send goes to the log and is never handed back.
    mars->sendAction4Remote(R"({"n":3})");
    redis.cli({"XADD", kLog, "*", "from", "peer", "kind", "syncActionData", "json", R"({"n":2})"});
    redis.cli(
        {"PUBLISH", "wb:{t1}:notice", R"({"from":"peer","kind":"laserPen","json":"{\"is_active\":true}"})"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return got.hasEvent("laserPen", R"({"is_active":true})"); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return got.hasEvent("syncActionData", R"({"n":2})"); }));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return redis.cli({"XRANGE", kLog, "-", "+"}).contains(R"({"n":3})");
    }));
    EXPECT_FALSE(got.hasEvent("syncActionData", R"({"n":3})"));

    // Cut: the server refuses new logins and drops every link of ours.
    redis.cli({"CONFIG", "SET", "requirepass", "cut"});
    redis.setPassword("cut");
    redis.cli({"CLIENT", "KILL", "TYPE", "normal"});
    redis.cli({"CLIENT", "KILL", "TYPE", "pubsub"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return got.hasStatus(3); }));
    // Three failed attempts in a row report the failure.
    for (int i = 0; i < 3; ++i) mars->makesureLonglinkConnected();
    ASSERT_TRUE(testsupport::waitUntil([&] { return got.hasStatus(4); }));

    // Meanwhile the peer draws, and so do we (queued until the increment is in).
    redis.cli({"XADD", kLog, "*", "from", "peer", "kind", "syncActionData", "json", R"({"n":5})"});
    mars->sendAction4Remote(R"({"n":6})");
    mars->sendLaserPen(R"({"dropped":true})");

    got.statuses.clear();
    redis.cli({"CONFIG", "SET", "requirepass", ""});
    redis.setPassword("");
    mars->makesureLonglinkConnected();
    ASSERT_TRUE(testsupport::waitUntil([&] { return got.hasStatus(7); }));
    // A refusal still on its way when the password went is told as it comes (status 4).
    const auto back = std::find(got.statuses.begin(), got.statuses.end(), 2);
    EXPECT_TRUE(std::all_of(got.statuses.begin(), back, [](int64_t c) { return c == 4; }));
    EXPECT_EQ(std::vector<int64_t>(back, got.statuses.end()), (std::vector<int64_t>{2, 24, 7}));
    ASSERT_EQ(got.histories.size(), 2u);
    EXPECT_EQ(got.histories[1].fetchType, 1);
    EXPECT_EQ(dumps(got.histories[1].envelopes), (std::vector<std::string>{R"({"n":5})"}));
    const QString log = redis.cli({"XRANGE", kLog, "-", "+"});
    EXPECT_GT(log.indexOf(R"({"n":6})"), log.indexOf(R"({"n":5})"));
    EXPECT_FALSE(log.contains("dropped"));

    // Ending: nothing more reaches the server, the board hears 99.
    mars->endConnection();
    ASSERT_TRUE(testsupport::waitUntil([&] { return got.hasStatus(99); }));
    PortRegistry::instance().close(port);
}
