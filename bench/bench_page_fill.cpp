// A page fills with graphics one addGraphic at a time, as a join or a long live session files them:
// the longest single call is what a slice of the window's thread can be held by, whatever the
// containers of the page do when they grow. Two ways of filling: a join, which knows from its
// delivery how many envelopes come and lets the page make room for them first, and a live page that
// grows as graphics arrive. Times are the thread's CPU time per call (a loaded machine's waits for
// the processor left out) and wall time.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <vector>

#include <time.h>

#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_manager.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "support/bench_run.h"

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
double wallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Short lines spread over a 1280 x 720 canvas, with ids of the board's length.
std::vector<FGraphicPtr> lines(int count) {
    std::vector<FGraphicPtr> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        auto g = std::make_shared<FGraphicLine>();
        g->gid = QStringLiteral("g_%1_KQX_%2").arg(i).arg(i % 1000);
        g->setCanvasSize(1280, 720);
        const double x = (i * 37 % 1000) / 1000.0 * 0.9, y = (i * 91 % 1000) / 1000.0 * 0.9;
        g->points = {QPointF(x, y), QPointF(x + 0.02, y + 0.01)};
        g->transformedPoints = g->points;
        g->setStrokeSize(4);
        g->prepareToPaint();
        out.push_back(std::move(g));
    }
    return out;
}

void BM_PageFill(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool join = state.range(1) != 0;
    auto& gdm = GlobalDataManager::instance();
    gdm.isInfinity = false;
    gdm.setDrawerWidth(1280);
    gdm.setDrawerHeight(720);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<FGraphicPtr> graphics = lines(count);
        if (graphics.front()->getBound().right - graphics.front()->getBound().left < 10) {
            state.SkipWithError("the lines have no length: the index would hold them all in one cell");
            return;
        }
        auto page = FPage::create();
        state.ResumeTiming();
        double longestCpu = 0, longestWall = 0, reserveCpu = 0;
        int longestAt = 0, at = 0;
        const double start = threadCpuMs();
        if (join) {
            const double c0 = threadCpuMs();
            page->graphicManager->reserve(count);
            reserveCpu = threadCpuMs() - c0;
        }
        for (const FGraphicPtr& g : graphics) {
            const double c0 = threadCpuMs(), w0 = wallMs();
            page->graphicManager->addGraphic(g);
            const double spent = threadCpuMs() - c0;
            if (spent > longestCpu) longestCpu = spent, longestAt = at;
            ++at;
            longestWall = std::max(longestWall, wallMs() - w0);
        }
        const double total = threadCpuMs() - start;
        state.PauseTiming();
        state.counters["longest_add_cpu_ms"] = longestCpu;
        state.counters["longest_add_ms"] = longestWall;
        // Which call it was: the page's size at that moment.
        state.counters["longest_add_at"] = longestAt;
        state.counters["reserve_cpu_ms"] = reserveCpu;
        state.counters["mean_add_us"] = total * 1000.0 / count;
        page.reset();
        graphics.clear();
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::vector<int64_t> sizes =
        bench::shortRun() ? std::vector<int64_t>{100000} : std::vector<int64_t>{100000, 1000000};
    for (const int64_t n : sizes) {
        for (const int64_t join : {0, 1}) {
            benchmark::RegisterBenchmark(join ? "BM_PageFill/join" : "BM_PageFill/live", BM_PageFill)
                ->Args({n, join})
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
