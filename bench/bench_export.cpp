// Whole-process PNG export of a page of random strokes, against Xournal++ exporting the same strokes:
// a generator writes the strokes once as a history of stroke envelopes (what a joining board gets)
// and once as a Xournal++ document; then each program runs in turn as a child process, reading its
// file, painting the page and writing a PNG of 1600 x 900 pixels. The figures are the children's
// CPU time (user and system, every thread) and peak resident memory, medians of the runs. The peer
// runs only when `xournalpp` is installed. WB_BENCH_SHORT=1 exports 1,000 strokes once, without the
// peer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "action/f_action_type.h"
#include "graphic/f_graphic_type.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/custom_painter/empty_bg_drawable.h"
#include "parser/f_simple_loader4_remote.h"
#include "platform/png_writer.h"
#include "platform/record_text.h"
#include "support/bench_run.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;

struct Stroke {
    std::vector<double> xs, ys;  // pixels, as both files give them
    int width;
    unsigned rgb;
};

// Random walks with a wandering heading: 20 to 40 points 3 to 8 pixels apart, 2 to 6 pixels wide, in
// random colours. Positions are rounded to the four decimals records carry, so both programs read the
// same geometry.
std::vector<Stroke> randomStrokes(int count) {
    std::mt19937 rng(20240611);
    const auto uniform = [&](double lo, double hi) {
        return lo + (hi - lo) * (static_cast<double>(rng()) / 4294967296.0);
    };
    const int widths[] = {2, 3, 4, 6};
    std::vector<Stroke> out(static_cast<std::size_t>(count));
    for (Stroke& s : out) {
        const int n = 20 + static_cast<int>(rng() % 21);
        double x = uniform(50, kWidth - 50), y = uniform(50, kHeight - 50), heading = uniform(0, 6.2832);
        s.width = widths[rng() % 4];
        s.rgb = rng() & 0xC8C8C8u;
        if (s.rgb == 0) s.rgb = 0x202020u;  // pure black would follow the auto colour
        for (int i = 0; i < n; ++i) {
            s.xs.push_back(std::round(x / kWidth * 1e4) / 1e4 * kWidth);
            s.ys.push_back(std::round(y / kHeight * 1e4) / 1e4 * kHeight);
            heading += uniform(-0.5, 0.5);
            const double step = uniform(3, 8);
            x = std::clamp(x + step * std::cos(heading), 0.0, double(kWidth));
            y = std::clamp(y + step * std::sin(heading), 0.0, double(kHeight));
        }
    }
    return out;
}

std::string colorText(unsigned rgb, bool withAlpha) {
    char text[16];
    std::snprintf(text, sizeof text, withAlpha ? "#%06x%s" : "#%06X%s", rgb, withAlpha ? "ff" : "");
    return text;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

// One stroke envelope per line, as a peer's history holds them: points without pressure, as a board
// writes a stroke drawn with the mouse (the peer's plain pen strokes carry none either).
void writeHistory(const std::vector<Stroke>& strokes, const std::string& path) {
    std::ofstream out(path);
    const std::string user =
        R"({"id":"2002","roleType":2,"isRemoteMode":false,"nickName":"Bob","isCacheMsg":false})";
    for (std::size_t k = 0; k < strokes.size(); ++k) {
        const Stroke& s = strokes[k];
        const std::string gid = "g_" + std::to_string(k);
        const std::string color = colorText(s.rgb, false);
        out << R"({"a":{"id":"a_)" << k << R"(","type":0,"state":2,"a_u_info":)" << user << R"(,"gid":")"
            << gid << R"("},"g":{"id":")" << gid
            << R"(","transform":null,"type":1,"delete":1,"props":{"index":0,"color":")" << color
            << R"(","alpha":255},"nl_p_x":0.1,"nl_p_y":0.1,"curWidth":1600,"curHeight":900,"pc":")" << color
            << R"(","ps":)" << s.width << R"(.0,"pt":2,"points":[)";
        for (std::size_t i = 0; i < s.xs.size(); ++i) {
            out << (i ? "," : "") << "[" << number(s.xs[i] / kWidth) << "," << number(s.ys[i] / kHeight)
                << "]";
        }
        out << R"(]},"ts":1700000000000,"a_cp_id":"p1"})" << '\n';
    }
}

// The same strokes as a Xournal++ document (uncompressed XML, which it reads as well), one page of
// 1600 x 900 points on white.
void writeXopp(const std::vector<Stroke>& strokes, const std::string& path) {
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" standalone=\"no\"?>\n<xournal creator=\"bench\" fileversion=\"4\">\n"
           "<title>bench</title>\n<page width=\"1600\" height=\"900\">\n"
           "<background type=\"solid\" color=\"#ffffffff\" style=\"plain\"/>\n<layer>\n";
    char xy[64];
    for (const Stroke& s : strokes) {
        out << "<stroke tool=\"pen\" color=\"" << colorText(s.rgb, true) << "\" width=\"" << s.width << "\">";
        for (std::size_t i = 0; i < s.xs.size(); ++i) {
            std::snprintf(xy, sizeof xy, "%s%.4f %.4f", i ? " " : "", s.xs[i], s.ys[i]);
            out << xy;
        }
        out << "</stroke>\n";
    }
    out << "</layer>\n</page>\n</xournal>\n";
}

// The child: the board's own road from records to a PNG file. Envelopes are read and applied one at a
// time, as a reconnecting board applies an increment.
int exportChild(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // WB_EXPORT_PHASES=1: the CPU time of each phase on standard error.
    const bool phases = std::getenv("WB_EXPORT_PHASES") != nullptr;
    std::clock_t mark = 0;  // the process's start
    const auto phase = [&](const char* name) {
        const std::clock_t now = std::clock();
        if (phases) std::fprintf(stderr, "%s: %.0f ms\n", name, 1000.0 * double(now - mark) / CLOCKS_PER_SEC);
        mark = now;
    };
    phase("start-up");
    FActionType::initialize();
    FGraphicType::initialize();
    auto& gdm = GlobalDataManager::instance();
    gdm.drawerWidth = kWidth;
    gdm.drawerHeight = kHeight;
    gdm.boardWidth = kWidth;
    gdm.boardHeight = kHeight;
    gdm.currentUserInfo = FUserInfo::create("1001", FRoleType::owner, "Ann");
    FSimpleLoader4Remote loader;
    loader.loadDataFromServer(ordered_json::parse(R"({"cp":0,"pd":[{"id":"p1"}],"ts":5})"), {});
    const auto manager = loader.fPageManager;
    std::ifstream in(argv[2]);
    std::string line;
    while (std::getline(in, line)) {
        if (auto envelope = RecordText::parse(line)) loader.loadDataForAsync(*envelope, manager, false);
    }
    const FPagePtr page = manager->pages.front();
    auto white = std::make_shared<EmptyBgDrawable>();
    white->bgColor = Qt::white;
    page->setBackground(white);
    phase("reading and applying the records");
    const QImage image = page->snapShotToImage(kWidth, kHeight, std::nullopt);
    phase("painting");
    QFile file(QString::fromLocal8Bit(argv[3]));
    const bool saved = file.open(QIODevice::WriteOnly) && PngWriter::write(image, file);
    phase("PNG encoding");
    return saved ? 0 : 1;
}

struct Usage {
    double cpuMs = -1;
    double peakMiB = -1;
};

// Runs a program to its end with its output discarded; its CPU time and peak resident set.
Usage runChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {ms(ru.ru_utime) + ms(ru.ru_stime), ru.ru_maxrss / 1024.0};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void BM_ExportPng(benchmark::State& state) {
    const bool brief = bench::shortRun();
    const int strokes = brief ? 1000 : 10000;
    const int runs = brief ? 1 : static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const std::string history = base + "/strokes.jsonl", xopp = base + "/strokes.xopp";
    const auto generated = randomStrokes(strokes);
    writeHistory(generated, history);
    writeXopp(generated, xopp);
    const std::string self = QDir(QStringLiteral("/proc/self/exe")).canonicalPath().toStdString();
    const QString peer = brief ? QString() : QStandardPaths::findExecutable(QStringLiteral("xournalpp"));
    std::vector<double> ourCpu, ourPeak, peerCpu, peerPeak;
    for (auto _ : state) {
        for (int r = 0; r < runs; ++r) {
            const Usage ours = runChild({self, "--export-child", history, base + "/ours.png"});
            ourCpu.push_back(ours.cpuMs);
            ourPeak.push_back(ours.peakMiB);
            if (peer.isEmpty()) continue;
            const Usage theirs = runChild(
                {peer.toStdString(), xopp, "--create-img=" + base + "/peer.png", "--export-png-dpi=72"});
            peerCpu.push_back(theirs.cpuMs);
            peerPeak.push_back(theirs.peakMiB);
        }
    }
    if (const char* keep = std::getenv("WB_EXPORT_KEEP")) {
        // The pictures, to look at side by side, and the inputs.
        QFile::copy(QString::fromStdString(base + "/ours.png"), QString::fromLocal8Bit(keep) + "/ours.png");
        QFile::copy(QString::fromStdString(base + "/peer.png"), QString::fromLocal8Bit(keep) + "/peer.png");
        QFile::copy(QString::fromStdString(history), QString::fromLocal8Bit(keep) + "/strokes.jsonl");
        QFile::copy(QString::fromStdString(xopp), QString::fromLocal8Bit(keep) + "/strokes.xopp");
    }
    state.counters["strokes"] = strokes;
    state.counters["ours_cpu_ms"] = median(ourCpu);
    state.counters["ours_peak_MiB"] = median(ourPeak);
    if (!peerCpu.empty()) {
        state.counters["peer_cpu_ms"] = median(peerCpu);
        state.counters["peer_peak_MiB"] = median(peerPeak);
        state.counters["cpu_ratio"] = median(ourCpu) / median(peerCpu);
        state.counters["peak_ratio"] = median(ourPeak) / median(peerPeak);
    }
}
BENCHMARK(BM_ExportPng)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--export-child") == 0) return exportChild(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
