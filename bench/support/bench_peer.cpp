/*
 * Runs a second board client as a child process and follows it through the lines it prints, which
 * `read` gathers for `until` and `count` to search.
 */
#include "support/bench_peer.h"

#include "support/bench_redis.h"

namespace bench {

void BenchPeer::start(int redisPort, const QString& session, const QString& number, int role) {
    process_.start(buildDir() + "/mars_peer",
                   {buildDir() + "/libTavrinMars.so", QString("127.0.0.1:%1").arg(redisPort), session, number,
                    QString::number(role)});
    process_.waitForStarted();
}

void BenchPeer::read() {
    while (process_.canReadLine()) lines_ << QString::fromUtf8(process_.readLine()).trimmed();
}

// Lines are kept once read, so a wanted line that was printed before this call ends the wait too;
// the whole trimmed line must match.
bool BenchPeer::until(const QString& wanted, int timeoutMs) {
    return waitFor(
        [&] {
            read();
            return lines_.contains(wanted);
        },
        timeoutMs);
}

int BenchPeer::count(const QString& line) {
    read();
    return int(lines_.count(line));
}

BenchPeer::~BenchPeer() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) process_.kill();
}

}  // namespace bench
