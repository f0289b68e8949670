// Two sessions of the stand-in library, each in a peer process of its own, sharing one loopback
// Redis server: a joiner during a burst and a cut connection lose and double nothing.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "support/test_support.h"

namespace {

QString buildDir() { return QCoreApplication::applicationDirPath() + "/../src"; }

struct Server {
    QProcess process;
    int port = 0;
    QString password;

    bool start() {
        if (QStandardPaths::findExecutable("redis-server").isEmpty()) return false;
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) return false;
        port = probe.serverPort();
        probe.close();
        process.start("redis-server", {"--port", QString::number(port), "--bind", "127.0.0.1", "--save", "",
                                       "--appendonly", "no", "--dir", QDir::tempPath()});
        return process.waitForStarted() && testsupport::waitUntil([&] { return cli({"PING"}) == "PONG"; });
    }
    QString cli(const QStringList& args) {
        QProcess p;
        QStringList all{"-p", QString::number(port)};
        if (!password.isEmpty()) all << "-a" << password << "--no-auth-warning";
        p.start("redis-cli", all + args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    ~Server() {
        process.kill();
        process.waitForFinished();
    }
};

struct Peer {
    QProcess process;
    QStringList lines;

    void start(int port, const QString& number, int role) {
        process.start(buildDir() + "/mars_peer", {buildDir() + "/libTavrinMars.so", QString("127.0.0.1:%1").arg(port),
                                                  "s2", number, QString::number(role)});
        process.waitForStarted();
    }
    void read() {
        while (process.canReadLine()) lines << QString::fromUtf8(process.readLine()).trimmed();
    }
    bool until(const std::function<bool()>& condition) {
        return testsupport::waitUntil([&] {
            read();
            return condition();
        });
    }
    int count(const QString& line) {
        read();
        return int(lines.count(line));
    }
    void command(const QString& text) { process.write((text + "\n").toUtf8()); }
    // How often each action tag arrived, in a history or live.
    std::map<QString, int> tags(const QString& prefix) {
        read();
        std::map<QString, int> out;
        static const QRegularExpression re(R"re("n":"([^"]+)")re");
        for (const QString& l : lines) {
            if (!l.startsWith("item ") && !l.startsWith("event syncActionData ")) continue;
            const auto m = re.match(l);
            if (m.hasMatch() && m.captured(1).startsWith(prefix)) ++out[m.captured(1)];
        }
        return out;
    }
    ~Peer() {
        process.closeWriteChannel();
        if (!process.waitForFinished(3000)) process.kill();
    }
};

void expectEachOnce(const std::map<QString, int>& tags, const QString& prefix, int n) {
    EXPECT_EQ(int(tags.size()), n) << prefix.toStdString();
    for (int i = 0; i < n; ++i) {
        auto it = tags.find(prefix + QString::number(i));
        EXPECT_TRUE(it != tags.end() && it->second == 1) << (prefix + QString::number(i)).toStdString();
    }
}

}  // namespace

TEST(TwoPeers, JoinDuringABurstAndACutLoseAndDoubleNothing) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    redis.cli({"SET", "wb:{s2}:status", R"({"cp":0,"pd":[{"id":"p1"}],"ts":1})"});

    Peer a, b;
    a.start(redis.port, "a", 0);
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    a.command("burst 3000 p1 A");
    b.start(redis.port, "b", 1);  // joins while A is still writing
    ASSERT_TRUE(b.until([&] { return int(b.tags("A-").size()) == 3000; }));
    expectEachOnce(b.tags("A-"), "A-", 3000);
    EXPECT_EQ(a.tags("A-").size(), 0u);  // nothing of its own comes back

    // The laser goes live to the other peer only.
    a.command(R"(laser {"is_active":true})");
    ASSERT_TRUE(b.until([&] { return b.count(R"(event laserPen {"is_active":true})") == 1; }));

    // Cut both: logins refused, links dropped. Both draw meanwhile.
    redis.cli({"CONFIG", "SET", "requirepass", "cut"});
    redis.password = "cut";
    redis.cli({"CLIENT", "KILL", "TYPE", "normal"});
    redis.cli({"CLIENT", "KILL", "TYPE", "pubsub"});
    ASSERT_TRUE(a.until([&] { return a.count("status 3") == 1; }));
    ASSERT_TRUE(b.until([&] { return b.count("status 3") == 1; }));
    a.command("burst 5 p1 CA");
    b.command("burst 5 p1 CB");
    a.until([&] { return a.count("ready") >= 2; });
    b.until([&] { return b.count("ready") >= 1; });

    redis.cli({"CONFIG", "SET", "requirepass", ""});
    redis.password.clear();
    a.command("makesure");
    b.command("makesure");
    ASSERT_TRUE(a.until([&] { return a.tags("CB-").size() == 5; }));
    ASSERT_TRUE(b.until([&] { return b.tags("CA-").size() == 5; }));
    EXPECT_TRUE(a.until([&] { return a.count("status 7") == 2; }));
    expectEachOnce(a.tags("CB-"), "CB-", 5);
    expectEachOnce(b.tags("CA-"), "CA-", 5);
    expectEachOnce(b.tags("A-"), "A-", 3000);

    // The owner closes: the participant hears 99.
    a.command("close");
    ASSERT_TRUE(b.until([&] { return b.count("status 99") == 1; }));
}
