// Over the network library and a loopback cluster of three masters with a replica each
// (cluster-node-timeout 1 s): how long the loss of a session's master costs a board that is
// drawing, from the master's SIGKILL to the board's first acknowledged write on the new master
// (the library tells status 7 only once a write went in), and how that time divides between the
// cluster (until the replica is master) and the library (the rest).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include "support/bench_peer.h"
#include "support/bench_redis.h"

namespace {

using bench::BenchPeer;
using bench::BenchRedis;
using bench::cliAt;
using bench::waitFor;

void BM_FailoverTime(benchmark::State& state) {
    BenchRedis redis;
    if (!redis.start(true, false)) {
        state.SkipWithError("redis-server not available");
        return;
    }
    const QString session = "failover";
    const QString logKey = "wb:{" + session + "}:log";
    for (auto _ : state) {
        const int master = redis.masterOf(logKey);
        const int replica = redis.replicaOf(master);
        int seed = 0;
        for (int p : redis.ports)
            if (p != master && p != replica) seed = p;
        BenchPeer board;
        board.start(seed, session, "a", 0);
        if (!board.until("status 7", 10000)) {
            state.SkipWithError("the board did not join");
            return;
        }
        // Drawing all along: a stroke every 10 ms.
        board.command("paced 3000 10 p1 A");
        waitFor([] { return false; }, 1000);

        QElapsedTimer timer;
        redis.kill(master);
        timer.start();
        qint64 electedMs = -1, recoveredMs = -1;
        waitFor(
            [&] {
                if (electedMs < 0 && cliAt(replica, {"ROLE"}).startsWith("master"))
                    electedMs = timer.elapsed();
                if (recoveredMs < 0 && board.count("status 7") >= 2) recoveredMs = timer.elapsed();
                return electedMs >= 0 && recoveredMs >= 0;
            },
            60000);
        if (recoveredMs < 0 || electedMs < 0) {
            state.SkipWithError("the session did not come back");
            return;
        }
        state.counters["failover_ms"] = double(recoveredMs);
        state.counters["cluster_ms"] = double(electedMs);
        state.counters["library_ms"] = double(recoveredMs - electedMs);
        state.counters["status3"] = board.count("status 3");
        state.counters["status4"] = board.count("status 4");
    }
}
BENCHMARK(BM_FailoverTime)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
