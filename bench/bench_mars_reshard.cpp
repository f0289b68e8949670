// Over the network library and a loopback cluster of three masters with a replica each: what a
// reshard (redis-cli --cluster reshard) of a session's slot costs a board that draws a stroke
// every 5 ms: the longest gap between its acknowledged writes (the ids of its log entries are the
// server's clock when each was stored), and what the board was told (nothing, ideally).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include "support/bench_peer.h"
#include "support/bench_redis.h"

namespace {

using bench::BenchPeer;
using bench::BenchRedis;
using bench::cliAt;
using bench::waitFor;

// The cluster's slot of a hash tag (CRC16).
int slotOf(const QByteArray& tag) {
    uint16_t crc = 0;
    for (char c : tag) {
        crc ^= uint16_t(uint8_t(c)) << 8;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc % 16384;
}

void BM_ReshardStall(benchmark::State& state) {
    BenchRedis redis;
    if (!redis.start(true, false)) {
        state.SkipWithError("redis-server not available");
        return;
    }
    // A session on slot 0, the first that a reshard of one slot takes from its master.
    QString session;
    for (int i = 0; session.isEmpty(); ++i)
        if (slotOf(QString("rs%1").arg(i).toUtf8()) == 0) session = QString("rs%1").arg(i);
    const QString logKey = "wb:{" + session + "}:log";
    for (auto _ : state) {
        const int from = redis.masterOf(logKey);
        int to = 0;
        for (int p : redis.ports)
            if (p != from && !to && cliAt(p, {"ROLE"}).startsWith("master")) to = p;
        BenchPeer board;
        board.start(redis.ports[0], session, "a", 0);
        if (!board.until("status 7", 10000)) {
            state.SkipWithError("the board did not join");
            return;
        }
        board.command("paced 800 5 p1 A");
        waitFor([] { return false; }, 1000);
        QProcess reshard;
        reshard.start("redis-cli", {"--cluster", "reshard", QString("127.0.0.1:%1").arg(from),
                                    "--cluster-from", redis.id(from), "--cluster-to", redis.id(to),
                                    "--cluster-slots", "1", "--cluster-yes"});
        if (!reshard.waitForFinished(30000) || reshard.exitCode() != 0) {
            state.SkipWithError("the reshard failed");
            return;
        }
        // The rest of the strokes, then the log as the server stored it.
        waitFor([&] { return cliAt(to, {"XLEN", logKey}).toInt() >= 800; }, 20000);
        static const QRegularExpression id(R"(^(\d+)-\d+$)");
        qint64 last = -1, longest = 0;
        for (const QString& line : cliAt(to, {"XRANGE", logKey, "-", "+"}).split('\n')) {
            const auto m = id.match(line.trimmed());
            if (!m.hasMatch()) continue;
            const qint64 ms = m.captured(1).toLongLong();
            if (last >= 0) longest = std::max(longest, ms - last);
            last = ms;
        }
        state.counters["stall_ms"] = double(longest);
        state.counters["stored"] = cliAt(to, {"XLEN", logKey}).toDouble();
        state.counters["status3"] = board.count("status 3");
    }
}
BENCHMARK(BM_ReshardStall)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
