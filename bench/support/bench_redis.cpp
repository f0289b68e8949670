/*
 * Runs redis-server child processes in a temporary folder and questions them through short
 * redis-cli runs, reading the text they print. start() has to succeed first: it fills ports and
 * servers_ in the same order, so one index names a node in both, and the lookups and kill() rely
 * on that. Readiness is found by polling with waitFor(), which keeps the event loop turning
 * between tries. A killed node keeps its entry, and the lookups pass over it by its process state.
 */
#include "support/bench_redis.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>

namespace bench {

namespace {

// A cluster node also listens on its port + 10000 (the cluster bus): both must be free.
int freePort() {
    for (int i = 0; i < 100; ++i) {
        QTcpServer a, b;
        // With ports up to 55000 the bus port is at most 65000, inside the 65535 limit. Both
        // listeners close on leaving the scope, which frees the ports for the server.
        if (!a.listen(QHostAddress::LocalHost, 0) || a.serverPort() > 55000) continue;
        if (b.listen(QHostAddress::LocalHost, a.serverPort() + 10000)) return a.serverPort();
    }
    return 0;
}

}  // namespace

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // The condition is tested before the clock, so it runs at least once, even with a timeout
        // of 0. A slow condition can overrun the limit, since time is only checked between calls.
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

QString cliAt(int port, const QStringList& args) {
    QProcess p;
    // -c follows a cluster's redirections; a standalone server never sends any.
    p.start("redis-cli", QStringList{"-c", "-p", QString::number(port)} + args);
    // A failed or timed-out run is not reported: the caller gets whatever was printed, possibly
    // nothing, and takes any unexpected text as "not yet".
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString buildDir() { return QCoreApplication::applicationDirPath() + "/../src"; }

bool BenchRedis::start(bool cluster, bool settled) {
    if (QStandardPaths::findExecutable("redis-server").isEmpty() || !dir_.isValid()) return false;
    for (int i = 0; i < (cluster ? 6 : 1); ++i) {
        const int p = freePort();
        const QString home = dir_.path() + "/" + QString::number(p);
        QDir().mkpath(home);
        QStringList args{"--port", QString::number(p), "--bind", "127.0.0.1", "--save",
                         "",       "--appendonly",     "no",     "--dir",     home};
        if (cluster)
            args << "--cluster-enabled"
                 << "yes"
                 << "--cluster-node-timeout"
                 << "1000"
                 << "--cluster-config-file" << home + "/nodes.conf";
        // The process is stored before it is started, so the destructor also reaches it when a
        // later step fails. The port follows only after a successful start, so ports is never
        // longer than servers_.
        servers_.push_back(std::make_unique<QProcess>());
        servers_.back()->start("redis-server", args);
        if (!servers_.back()->waitForStarted()) return false;
        ports.push_back(p);
    }
    for (int p : ports)
        if (!waitFor([&] { return cliAt(p, {"PING"}) == "PONG"; }, 10000)) return false;
    port = ports[0];
    if (!cluster) return true;
    QStringList create{"--cluster", "create"};
    for (int p : ports) create << QString("127.0.0.1:%1").arg(p);
    // One replica per master divides the six nodes into three and three; --cluster-yes accepts
    // that layout without a prompt, which nobody could answer here.
    create << "--cluster-replicas"
           << "1"
           << "--cluster-yes";
    QProcess p;
    p.start("redis-cli", create);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return false;
    // A finished create command does not mean the replicas have synchronised, so each node is
    // asked for its own view. One unready node fails the whole pass and the next pass starts again
    // from the first.
    const bool ready = waitFor(
        [&] {
            for (int q : ports) {
                const QString info = cliAt(q, {"INFO", "replication"});
                if (!cliAt(q, {"CLUSTER", "INFO"}).contains("cluster_state:ok")) return false;
                if (info.contains("role:master") && !info.contains("connected_slaves:1")) return false;
                if (info.contains("role:slave") && !info.contains("master_link_status:up")) return false;
            }
            return true;
        },
        60000);
    if (!ready || !settled) return ready;
    // The newest change among all the files counts: with writes at 10.0 s and 11.5 s this holds
    // just after 13.5 s. If no file has a readable time, it waits until the limit and fails.
    return waitFor(
        [&] {
            QDateTime newest;
            for (int q : ports) {
                const QDateTime t = QFileInfo(dir_.path() + QString("/%1/nodes.conf").arg(q)).lastModified();
                if (!newest.isValid() || t > newest) newest = t;
            }
            return newest.isValid() && newest.msecsTo(QDateTime::currentDateTime()) > 2000;
        },
        30000);
}

int BenchRedis::masterOf(const QString& key) {
    for (size_t i = 0; i < ports.size(); ++i) {
        if (servers_[i]->state() == QProcess::NotRunning) continue;
        QProcess p;
        // No -c here: a node that does not serve the slot must answer with a redirection, not
        // follow it. Either 0 or 1 will do, as the key need not exist.
        p.start("redis-cli", {"-p", QString::number(ports[i]), "EXISTS", key});
        p.waitForFinished(5000);
        const QString answer = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        if ((answer == "0" || answer == "1") && cliAt(ports[i], {"ROLE"}).startsWith("master"))
            return ports[i];
    }
    return 0;
}

int BenchRedis::replicaOf(int master) {
    for (size_t i = 0; i < ports.size(); ++i) {
        if (servers_[i]->state() == QProcess::NotRunning) continue;
        const QString info = cliAt(ports[i], {"INFO", "replication"});
        if (info.contains("role:slave") && info.contains(QString("master_port:%1").arg(master)))
            return ports[i];
    }
    return 0;
}

void BenchRedis::kill(int p) {
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i] == p) {
            servers_[i]->kill();
            // Waiting makes the state NotRunning by the time this returns, which is what
            // masterOf() and replicaOf() test.
            servers_[i]->waitForFinished();
        }
}

// The servers must be gone before the members are destroyed: dir_ is declared last, so its folder
// is removed first, and the servers work in it.
BenchRedis::~BenchRedis() {
    for (auto& s : servers_) {
        s->kill();
        s->waitForFinished();
    }
}

}  // namespace bench
