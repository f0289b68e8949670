// Over the stand-in network library and loopback Redis servers: how long an action takes from the
// sending peer's library call to this board's GUI thread (the port hands it over), on a standalone
// server and through a cluster of three masters with a replica each (where every send also waits
// for a replica); and what joining a session of 100,000 pen strokes costs: the time until the
// board has built its pages, the board's peak memory, and the server's memory per action. Both
// peers run the real library, the sender in a process of its own (one session per process).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"
#include "mars/mars_connection.h"
#include "mars/mars_port_reader.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page_manager.h"
#include "parser/f_simple_loader4_remote.h"
#include "platform/json_qstring.h"
#include "platform/port_registry.h"
#include "support/bench_peer.h"
#include "support/bench_redis.h"
#include "support/process_memory.h"
#include "support/bench_run.h"

namespace {

using bench::BenchPeer;
using bench::BenchRedis;
using bench::buildDir;
using bench::waitFor;

int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The built library, loaded as the board loads it; null (the benchmark skipped) when it cannot be.
std::unique_ptr<MarsConnection> openLibrary(benchmark::State& state) {
    qputenv("TAVRIN_MARS_LIBRARY", (buildDir() + "/libTavrinMars.so").toUtf8());
    try {
        return std::make_unique<MarsConnection>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void BM_ActionLatencyOverRedis(benchmark::State& state) {
    const int strokes = int(state.range(0));
    const bool cluster = state.range(1) != 0;
    BenchRedis redis;
    if (!redis.start(cluster)) {
        state.SkipWithError("redis-server not available");
        return;
    }
    const QString session = QString("bench-%1").arg(QCoreApplication::applicationPid());
    redis.cli({"SET", "wb:{" + session + "}:status", R"({"cp":0,"pd":[{"id":"p1"}],"ts":1})"});

    QObject receiver;
    std::vector<double> latenciesMs;
    bool joined = false;
    const int32_t port = PortRegistry::instance().open(&receiver, [&](PortMessage& m) {
        if (auto* s = std::get_if<PortStatus>(&m); s && s->code == 7) joined = true;
        if (auto* e = std::get_if<PortEvent>(&m); e && e->kind == "syncActionData") {
            const auto t = ordered_json::parse(e->json).value("t", int64_t(0));
            latenciesMs.push_back(double(monotonicNs() - t) / 1e6);
        }
    });
    const std::unique_ptr<MarsConnection> mars = openLibrary(state);
    if (!mars) return;
    mars->initializeQuorApi(const_cast<QuorApi*>(PortRegistry::api()));
    mars->registerPort(port);
    mars->setInfo("B", "b", 0, session, "b", QString("127.0.0.1:%1").arg(redis.port));
    mars->startConnection();

    BenchPeer sender;
    sender.start(redis.port, session, "a", 1);
    if (!waitFor([&] { return joined; }, 10000) || !sender.until("status 7", 10000)) {
        state.SkipWithError("peers did not join");
        return;
    }
    for (auto _ : state) {
        latenciesMs.clear();
        sender.command(QString("timed %1 2").arg(strokes));
        if (!waitFor([&] { return int(latenciesMs.size()) >= strokes; }, 60000)) {
            state.SkipWithError("actions missing");
            break;
        }
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    if (!latenciesMs.empty()) {
        state.counters["median_ms"] = latenciesMs[latenciesMs.size() / 2];
        state.counters["p99_ms"] =
            latenciesMs[std::min(latenciesMs.size() - 1, latenciesMs.size() * 99 / 100)];
        state.counters["max_ms"] = latenciesMs.back();
    }
    mars->endConnection();
    PortRegistry::instance().close(port);
}
// Second argument: 0 a standalone server, 1 a cluster reached through one of its nodes.
BENCHMARK(BM_ActionLatencyOverRedis)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

using bench::resetPeakMemory;
using bench::statusKb;

// A session of N 30-point pen strokes, written by a peer; this board joins it through the real
// library, port and loader. Time: from the start of the connection until the pages are built.
void BM_JoinWithLongHistory(benchmark::State& state) {
    const int actions = int(state.range(0));
    BenchRedis redis;
    if (!redis.start()) {
        state.SkipWithError("redis-server not available");
        return;
    }
    const QString session = "join";
    {
        BenchPeer owner;
        owner.start(redis.port, session, "o", 0);
        if (!owner.until("status 7", 10000)) {
            state.SkipWithError("owner did not join");
            return;
        }
        owner.command(R"(send status {"cp":0,"pd":[{"id":"p1"}],"ts":1})");
        owner.command(QString("strokes %1 p1 x").arg(actions));
        if (!waitFor([&] { return redis.cli({"XLEN", "wb:{join}:log"}).toInt() == actions + 1; }, 120000)) {
            state.SkipWithError("the session was not written");
            return;
        }
    }
    const double streamBytes = redis.cli({"MEMORY", "USAGE", "wb:{join}:log", "SAMPLES", "0"}).toDouble();

    const std::unique_ptr<MarsConnection> mars = openLibrary(state);
    if (!mars) return;
    for (auto _ : state) {
        FSimpleLoader4Remote loader;
        QObject receiver;
        bool built = false;
        std::size_t pages = 0;
        QElapsedTimer timer;
        double deliveredMs = 0;
        const int32_t port = PortRegistry::instance().open(&receiver, [&](PortMessage& m) {
            if (auto* b = std::get_if<PortBytes>(&m)) {
                // The library's part ends here: the history is on the board's thread.
                deliveredMs = double(timer.elapsed());
                if (auto history = MarsPortReader::readHistory(b->data)) {
                    loader.loadDataFromServer(history->status, history->envelopes);
                    pages = loader.fPageManager ? loader.fPageManager->pages.size() : 0;
                    built = true;
                }
            }
        });
        const long rssBefore = statusKb("VmRSS:");
        resetPeakMemory();
        timer.start();
        mars->initializeQuorApi(const_cast<QuorApi*>(PortRegistry::api()));
        mars->registerPort(port);
        mars->setInfo("J", "j", 1, session, "o", QString("127.0.0.1:%1").arg(redis.port));
        mars->startConnection();
        if (!waitFor([&] { return built; }, 120000)) {
            state.SkipWithError("the history never arrived");
            break;
        }
        state.counters["join_ms"] = double(timer.elapsed());
        state.counters["delivered_ms"] = deliveredMs;
        state.counters["board_peak_mb"] = double(statusKb("VmHWM:") - rssBefore) / 1024.0;
        state.counters["pages"] = double(pages);
        mars->endConnection();
        waitFor([] { return false; }, 200);
        PortRegistry::instance().close(port);
        if (loader.fPageManager) loader.fPageManager->release();
    }
    state.counters["redis_bytes_per_action"] = streamBytes / double(actions + 1);
}

}  // namespace

int main(int argc, char** argv) {
    // The loader builds pages with pictures and fonts: a GUI application, without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FActionType::initialize();
    FGraphicType::initialize();
    auto& gdm = GlobalDataManager::instance();
    gdm.drawerWidth = 1600;
    gdm.drawerHeight = 900;
    gdm.currentUserInfo = FUserInfo::create("1001", FRoleType::owner, "Ann");
    // A short run joins a session of 10,000 strokes instead of 100,000.
    const int joinSize = bench::shortRun() ? 10000 : 100000;
    benchmark::RegisterBenchmark("BM_JoinWithLongHistory", BM_JoinWithLongHistory)
        ->Arg(joinSize)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
