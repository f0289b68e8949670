#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace bench {

// A peer process of the network library (mars_peer): commands on its input, its lines read back.
class BenchPeer {
public:
    void start(int redisPort, const QString& session, const QString& number, int role);
    // Waits for one of its output lines.
    bool until(const QString& wanted, int timeoutMs);
    int count(const QString& line);
    void command(const QString& text) { process_.write((text + "\n").toUtf8()); }
    ~BenchPeer();

private:
    void read();

    QProcess process_;
    QStringList lines_;
};

}  // namespace bench
