#pragma once

// A Redis server on a free loopback port and peer processes of the stand-in library, for the
// tests that need a real second session.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>

#include <functional>
#include <map>

#include "support/test_support.h"

namespace nativetest {

inline QString buildDir() { return QCoreApplication::applicationDirPath() + "/../src"; }

struct Server {
    // Starts redis-server without persistence; false when it is not installed.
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

    void start(int port, const QString& number, int role, const QString& session = "s2") {
        process.start(buildDir() + "/mars_peer", {buildDir() + "/libTavrinMars.so", QString("127.0.0.1:%1").arg(port),
                                                  session, number, QString::number(role)});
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

}  // namespace nativetest
