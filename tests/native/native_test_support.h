#pragma once

// Redis servers (standalone, or a cluster with replicas) on free loopback ports and peer processes
// of the stand-in library, for the tests that need a real second session.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "support/test_support.h"

namespace nativetest {

inline QString buildDir() { return QCoreApplication::applicationDirPath() + "/../src"; }

inline bool haveRedis() {
    return !QStandardPaths::findExecutable("redis-server").isEmpty() &&
           !QStandardPaths::findExecutable("redis-cli").isEmpty();
}

inline int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// A cluster node also listens on its port + 10000 (the cluster bus): both must be free.
inline int freeClusterPort() {
    for (int i = 0; i < 100; ++i) {
        QTcpServer a, b;
        if (!a.listen(QHostAddress::LocalHost, 0) || a.serverPort() > 55000) continue;
        if (b.listen(QHostAddress::LocalHost, a.serverPort() + 10000)) return a.serverPort();
    }
    return 0;
}

inline QString cliAt(int port, const QStringList& args, const QString& password = QString(),
                     int timeoutMs = 10000) {
    QProcess p;
    QStringList all{"-p", QString::number(port)};
    if (!password.isEmpty()) all << "-a" << password << "--no-auth-warning";
    p.start("redis-cli", all + args);
    p.waitForFinished(timeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// One redis-server as the embedded default runs it: an append-only file in a folder of its own.
struct Server {
    QProcess process;
    QTemporaryDir dir;
    int port = 0;
    QString password;
    QStringList extra;

    bool start(const QStringList& more = {}) {
        if (!haveRedis() || !dir.isValid()) return false;
        if (port == 0) port = freePort();
        if (!more.isEmpty()) extra = more;
        process.start("redis-server",
                      QStringList{"--port", QString::number(port), "--bind", "127.0.0.1", "--save", "",
                                  "--appendonly", "yes", "--appendfsync", "everysec", "--dir", dir.path()} +
                          extra);
        return process.waitForStarted() && testsupport::waitUntil([&] { return cli({"PING"}) == "PONG"; });
    }
    // Killed outright: what it held in memory is gone, and so are its files, as on a new machine.
    void kill() {
        process.kill();
        process.waitForFinished();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
    QString cli(const QStringList& args) { return cliAt(port, args, password); }
    ~Server() {
        process.kill();
        process.waitForFinished();
    }
};

// Three masters with a replica each, created with redis-cli --cluster on loopback ports.
struct Cluster {
    std::vector<std::unique_ptr<QProcess>> nodes;
    std::vector<int> ports;
    QTemporaryDir dir;

    // A loaded machine can leave a new cluster unsettled for long (a node that stalls past the node
    // timeout is failed over while the cluster forms): it gets a minute, then one fresh try.
    bool start() {
        if (!haveRedis() || !dir.isValid()) return false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (startOnce()) return true;
            std::fprintf(stderr, "cluster did not settle (attempt %d):\n%s\n", attempt + 1,
                         qPrintable(describe()));
            stopAll();
        }
        return false;
    }
    bool startOnce() {
        for (int i = 0; i < 6; ++i) {
            const int port = freeClusterPort();
            const QString home = dir.path() + "/" + QString::number(port);
            QDir().mkpath(home);
            auto p = std::make_unique<QProcess>();
            p->start("redis-server",
                     {"--port", QString::number(port), "--bind", "127.0.0.1", "--cluster-enabled", "yes",
                      "--cluster-node-timeout", "1000",
                      // A replica that synced late on a loaded machine may still take over.
                      "--cluster-replica-validity-factor", "0", "--cluster-config-file", home + "/nodes.conf",
                      "--save", "", "--appendonly", "yes", "--appendfsync", "everysec", "--dir", home});
            if (!p->waitForStarted()) return false;
            nodes.push_back(std::move(p));
            ports.push_back(port);
        }
        for (int port : ports)
            if (!testsupport::waitUntil([&] { return cliAt(port, {"PING"}) == "PONG"; })) return false;
        QStringList create{"--cluster", "create"};
        for (int port : ports) create << QString("127.0.0.1:%1").arg(port);
        create << "--cluster-replicas"
               << "1"
               << "--cluster-yes";
        QProcess p;
        p.start("redis-cli", create);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "redis-cli --cluster create: %s\n",
                         p.readAllStandardOutput().right(2000).constData());
            return false;
        }
        // Every node agrees and every replica is in sync before a test relies on them.
        return testsupport::waitUntil([&] { return settled(); }, 60000);
    }
    bool settled() {
        for (int port : ports)
            if (!cliAt(port, {"CLUSTER", "INFO"}).contains("cluster_state:ok")) return false;
        for (int port : ports) {
            const QString info = cliAt(port, {"INFO", "replication"});
            if (info.contains("role:master") && !info.contains("connected_slaves:1")) return false;
            if (info.contains("role:slave") && !info.contains("master_link_status:up")) return false;
        }
        return true;
    }
    // Each node's view, for the message of a cluster that never settled.
    QString describe() {
        QString out;
        for (size_t i = 0; i < ports.size(); ++i) {
            const bool running = nodes[i]->state() != QProcess::NotRunning;
            out += QString("node %1 (%2):\n").arg(ports[i]).arg(running ? "running" : "not running");
            if (!running) continue;
            for (const QString& line : cliAt(ports[i], {"CLUSTER", "INFO"}).split('\n'))
                if (line.startsWith("cluster_state") || line.startsWith("cluster_known_nodes") ||
                    line.startsWith("cluster_slots_assigned"))
                    out += "  " + line.trimmed() + "\n";
            for (const QString& line : cliAt(ports[i], {"INFO", "replication"}).split('\n'))
                if (line.startsWith("role") || line.startsWith("connected_slaves") ||
                    line.startsWith("master_link_status") || line.startsWith("master_port"))
                    out += "  " + line.trimmed() + "\n";
        }
        return out;
    }
    void stopAll() {
        for (auto& p : nodes) {
            p->kill();
            p->waitForFinished();
        }
        nodes.clear();
        ports.clear();
    }
    // The port of the live master that holds KEY's slot (the others redirect), 0 when none does.
    int masterOf(const QString& key) {
        for (size_t i = 0; i < ports.size(); ++i) {
            if (nodes[i]->state() == QProcess::NotRunning) continue;
            const QString answer = cliAt(ports[i], {"EXISTS", key});
            if (answer == "0" || answer == "1") {
                if (cliAt(ports[i], {"ROLE"}).startsWith("master")) return ports[i];
            }
        }
        return 0;
    }
    void kill(int port) {
        for (size_t i = 0; i < ports.size(); ++i)
            if (ports[i] == port) {
                nodes[i]->kill();
                nodes[i]->waitForFinished();
            }
    }
    ~Cluster() { stopAll(); }
};

// Each tag of the session's logged actions and how often the log holds it.
inline std::map<QString, int> logTags(Server& redis, const QString& session) {
    std::map<QString, int> out;
    static const QRegularExpression re(R"re("n":"([^"]+)")re");
    for (const QString& line : redis.cli({"XRANGE", "wb:{" + session + "}:log", "-", "+"}).split('\n')) {
        const auto m = re.match(line);
        if (m.hasMatch()) ++out[m.captured(1)];
    }
    return out;
}

// Tags PREFIX0 .. PREFIX(N-1), each exactly once, and no others with that prefix.
inline void expectEachOnce(const std::map<QString, int>& tags, const QString& prefix, int n) {
    EXPECT_EQ(int(tags.size()), n) << prefix.toStdString();
    for (int i = 0; i < n; ++i) {
        auto it = tags.find(prefix + QString::number(i));
        EXPECT_TRUE(it != tags.end() && it->second == 1) << (prefix + QString::number(i)).toStdString();
    }
}

struct Peer {
    QProcess process;
    QStringList lines;
    std::vector<qint64> times;  // when each line was read, in ms since the start
    QElapsedTimer clock;
    QString errors;
    int commands = 0;  // sent so far

    void start(int port, const QString& number, int role, const QString& session = "s2") {
        startAt(QString("127.0.0.1:%1").arg(port), number, role, session);
    }
    void startAt(const QString& host, const QString& number, int role, const QString& session) {
        clock.start();
        process.start(buildDir() + "/mars_peer",
                      {buildDir() + "/libTavrinMars.so", host, session, number, QString::number(role)});
        process.waitForStarted();
    }
    void read() {
        while (process.canReadLine()) {
            lines << QString::fromUtf8(process.readLine()).trimmed();
            times.push_back(clock.elapsed());
        }
        errors += QString::fromUtf8(process.readAllStandardError());
    }
    // When `line` was first read (as exact as the waits that read it), -1 when it never was.
    qint64 firstAt(const QString& line) {
        read();
        const auto i = lines.indexOf(line);
        return i < 0 ? -1 : times[std::size_t(i)];
    }
    // The bound only ends a wait for what never comes: a busy machine takes its time.
    bool until(const std::function<bool()>& condition, int timeoutMs = 20000) {
        return testsupport::waitUntil(
            [&] {
                read();
                return condition();
            },
            timeoutMs);
    }
    int count(const QString& line) {
        read();
        return int(lines.count(line));
    }
    // The status codes posted so far, in order: "0 1 2 7".
    QString statuses() { return statusesAround(0, true); }
    // Those posted before, or after, the `ready` that answered command number `n` (see command()):
    // what the library posted once that command's entry point had returned comes after it.
    QString statusesBefore(int n) { return statusesAround(n, true); }
    QString statusesAfter(int n) { return statusesAround(n, false); }
    // Sent to the peer; returns the command's number, counted from 1.
    int command(const QString& text) {
        process.write((text + "\n").toUtf8());
        return ++commands;
    }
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
    QString statusesAround(int n, bool before) {
        read();
        QStringList out;
        int ready = 0;
        for (const QString& l : lines) {
            if (l == "ready") ++ready;
            if (l.startsWith("status ") && (n == 0 || (ready < n) == before)) out << l.mid(7);
        }
        return out.join(' ');
    }
    ~Peer() {
        process.closeWriteChannel();
        if (!process.waitForFinished(3000)) process.kill();
    }
};

}  // namespace nativetest
