// Over the stand-in network library and a loopback Redis server: how long an action takes from
// the sending peer's library call to this board's GUI thread (the port hands it over), and how long
// a peer takes to join a session whose log holds 10,000 actions. Both peers run the real library,
// the sender in a process of its own (the library keeps one session per process).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "mars/mars_connection.h"
#include "platform/json_qstring.h"
#include "platform/port_registry.h"

namespace {

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Redis {
    QProcess server;
    int port = 0;

    bool start() {
        if (QStandardPaths::findExecutable("redis-server").isEmpty()) return false;
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) return false;
        port = probe.serverPort();
        probe.close();
        server.start("redis-server", {"--port", QString::number(port), "--bind", "127.0.0.1", "--save", "",
                                      "--appendonly", "no", "--dir", QDir::tempPath()});
        return server.waitForStarted() && waitFor([&] { return cli({"PING"}) == "PONG"; }, 10000);
    }
    QString cli(const QStringList& args) {
        QProcess p;
        p.start("redis-cli", QStringList{"-p", QString::number(port)} + args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    ~Redis() {
        server.kill();
        server.waitForFinished();
    }
};

QString buildDir() { return QCoreApplication::applicationDirPath() + "/../src"; }

// A peer process; `until` waits for one of its output lines.
struct Peer {
    QProcess process;
    QStringList lines;

    void start(int redisPort, const QString& session, const QString& number, int role) {
        process.start(buildDir() + "/mars_peer", {buildDir() + "/libTavrinMars.so",
                                                  QString("127.0.0.1:%1").arg(redisPort), session, number,
                                                  QString::number(role)});
        process.waitForStarted();
    }
    bool until(const QString& wanted, int timeoutMs) {
        return waitFor(
            [&] {
                while (process.canReadLine()) lines << QString::fromUtf8(process.readLine()).trimmed();
                return lines.contains(wanted);
            },
            timeoutMs);
    }
    void command(const QString& text) { process.write((text + "\n").toUtf8()); }
    ~Peer() {
        process.closeWriteChannel();
        if (!process.waitForFinished(3000)) process.kill();
    }
};

void BM_ActionLatencyOverRedis(benchmark::State& state) {
    const int strokes = int(state.range(0));
    Redis redis;
    if (!redis.start()) {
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
    qputenv("TAVRIN_MARS_LIBRARY", (buildDir() + "/libTavrinMars.so").toUtf8());
    std::unique_ptr<MarsConnection> mars;
    try {
        mars = std::make_unique<MarsConnection>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    mars->initializeQuorApi(const_cast<QuorApi*>(PortRegistry::api()));
    mars->registerPort(port);
    mars->setInfo("B", "b", 0, session, "b", QString("127.0.0.1:%1").arg(redis.port));
    mars->startConnection();

    Peer sender;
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
        state.counters["p99_ms"] = latenciesMs[std::min(latenciesMs.size() - 1, latenciesMs.size() * 99 / 100)];
    }
    mars->endConnection();
    PortRegistry::instance().close(port);
}
BENCHMARK(BM_ActionLatencyOverRedis)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_JoinWithLongHistory(benchmark::State& state) {
    const int actions = int(state.range(0));
    Redis redis;
    if (!redis.start()) {
        state.SkipWithError("redis-server not available");
        return;
    }
    const QString session = "join";
    redis.cli({"SET", "wb:{join}:status", R"({"cp":0,"pd":[{"id":"p1"}],"ts":1})"});
    {
        Peer owner;
        owner.start(redis.port, session, "o", 0);
        if (!owner.until("status 7", 10000)) {
            state.SkipWithError("owner did not join");
            return;
        }
        owner.command(QString("burst %1 p1 x").arg(actions));
        owner.command("end");
        owner.until("status 99", 60000);
    }
    for (auto _ : state) {
        // Process start included: it is a few milliseconds beside the history.
        Peer joiner;
        joiner.start(redis.port, session, "j", 1);
        if (!joiner.until("status 7", 60000)) {
            state.SkipWithError("joiner did not finish");
            break;
        }
        state.counters["items"] = double(joiner.lines.filter("item ").size());
    }
}
BENCHMARK(BM_JoinWithLongHistory)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
