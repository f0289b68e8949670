#pragma once

// Redis servers on free loopback ports for the benchmarks over the network library: one server,
// or a cluster of three masters with a replica each.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace bench {

// Runs the event loop until `condition` holds or `timeoutMs` passed.
bool waitFor(const std::function<bool()>& condition, int timeoutMs);
// redis-cli on a port, following a cluster's redirections.
QString cliAt(int port, const QStringList& args);
// Where the built board, library and peer are.
QString buildDir();

class BenchRedis {
public:
    // `settled`: a new cluster goes on agreeing on its configuration for a few seconds, every node
    // saving nodes.conf on its main thread each time (millisecond stalls a cluster in service does
    // not have); wait until the files have been still for 2 s.
    bool start(bool cluster = false, bool settled = true);
    QString cli(const QStringList& args) { return cliAt(port, args); }
    // The live master that holds KEY's slot, 0 when none does.
    int masterOf(const QString& key);
    // The node that replicates `master`, 0 when none does.
    int replicaOf(int master);
    void kill(int port);
    QString id(int p) { return cliAt(p, {"CLUSTER", "MYID"}); }
    ~BenchRedis();

    int port = 0;
    std::vector<int> ports;

private:
    std::vector<std::unique_ptr<QProcess>> servers_;
    QTemporaryDir dir_;
};

}  // namespace bench
