// A peer's burst of live strokes posted through the board's port from a library thread, into a
// shown window: every stroke lands once (redelivered envelopes included), and what the screen shows
// when the burst is through equals a full redraw of the page.
#include <gtest/gtest.h>

#include <QImage>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "action/f_action_manager.h"
#include "action/f_user_action_queue.h"
#include "fake_mars_library.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_trace.h"
#include "page/f_page.h"
#include "platform/port_registry.h"
#include "support/fake_network_info.h"
#include "ui/banded_canvas_painter.h"
#include "ui/f_whiteboard.h"
#include "ui/redraw_task_queue.h"
#include "ui/screen_test_support.h"
#include "utils/network_info_source.h"

namespace {

// Overlapping 12-point strokes in two colours, so a stroke drawn out of its order shows.
std::string stroke(int k, const std::string& pageId) {
    std::string points;
    for (int i = 0; i < 12; ++i) {
        const double x = 0.05 + (k % 17) * 0.05 + i * 0.02;
        const double y = 0.05 + (k % 13) * 0.06 + ((i + k) % 3) * 0.02;
        points += (i ? "," : "") + std::string("[") + std::to_string(x) + "," + std::to_string(y) + ",0.8]";
    }
    const std::string gid = "g_" + std::to_string(k);
    const std::string color = k % 2 ? "#FF0000" : "#0000FF";
    return R"({"a":{"id":"a_)" + std::to_string(k) +
           R"(","type":0,"state":2,"a_u_info":{"id":"2002","roleType":2,"isRemoteMode":false,"nickName":"Bob","isCacheMsg":false},"gid":")" +
           gid + R"("},"g":{"id":")" + gid + R"(","transform":null,"type":1,"delete":1,"props":{"index":0,"color":")" + color +
           R"(","alpha":255},"nl_p_x":0.1,"nl_p_y":0.1,"curWidth":640,"curHeight":360,"pc":")" + color +
           R"(","ps":6.0,"pt":2,"points":[)" + points + R"(]},"ts":1700000000000,"a_cp_id":")" + pageId + R"("})";
}

struct BurstRig : screentest::ScreenRig {
    BurstRig() : ScreenRig(QSize(640, 400)) {
        fakemars::reset();
        auto& s = state();
        s.marsConnectionFactory = [] { return std::make_unique<MarsConnection>(fakemars::resolver()); };
        s.networkMonitorFactory = [] {
            return std::make_unique<NetworkMonitor>(std::make_unique<testsupport::FakeNetworkInfo>());
        };
        s.initMarsConnect();
    }
    ~BurstRig() { state().endMarsConnect(); }

    // Posts the texts from a thread of its own, as the library does, as fast as it can.
    void post(const std::vector<std::string>& texts) {
        std::thread library([&] {
            for (const std::string& t : texts) fakemars::api()->post_event(fakemars::port(), "syncActionData", t.c_str(), 0);
        });
        library.join();
    }

    int strokes() const {
        int n = 0;
        for (const auto& g : state().currentPage->graphicManager->drawingList)
            if (g && g->kind != FGraphic::kindNameLabel) ++n;
        return n;
    }

    // Left to the window's own pacing: no drain of the drawer queue here.
    bool shown(int expected) const {
        return testsupport::waitUntil(
            [&] {
                const auto queue = PortRegistry::instance().find(state().receivePort);
                const auto& s = state();
                return queue && queue->pending() == 0 && s.whiteboardPainter->messageQueue->queue.empty() &&
                       s.redrawTasks.size() == 0 && !s.redrawTasks.framePending() && strokes() == expected;
            },
            60000);
    }
};

}  // namespace

TEST(RemoteBurst, EveryStrokeLandsOnceAndTheLastFrameEqualsAFullRedraw) {
    BurstRig rig;
    ASSERT_TRUE(rig.settled());
    auto& s = rig.state();
    ASSERT_TRUE(fakemars::api());
    const std::string pageId = s.currentPage->id.toStdString();

    // Fewer strokes than the full redraw paints in bands: it is then the one-thread paint the
    // screen must equal (whether the bands equal one thread is the band painter's own test).
    constexpr int kStrokes = BandedCanvasPainter::kMinGraphicsForBands - 10;
    std::vector<std::string> texts;
    for (int k = 0; k < kStrokes; ++k) {
        texts.push_back(stroke(k, pageId));
        // The library redelivers after a reconnect: at once, and long after.
        if (k % 50 == 7) texts.push_back(stroke(k, pageId));
        if (k % 37 == 3 && k > 150) texts.push_back(stroke(k - 140, pageId));
    }
    rig.post(texts);
    ASSERT_TRUE(rig.shown(kStrokes));

    std::map<QString, int> gids;
    for (const auto& g : s.currentPage->graphicManager->drawingList)
        if (g && g->kind != FGraphic::kindNameLabel) ++gids[g->gid];
    EXPECT_EQ(gids.size(), size_t(kStrokes));
    for (int k = 0; k < kStrokes; ++k) EXPECT_EQ(gids[QString("g_%1").arg(k)], 1) << k;
    int filed = 0;
    for (const auto& [user, queue] : s.currentPage->actionManager->userQueues)
        if (queue) filed += static_cast<int>(queue->actionIds.size());
    EXPECT_EQ(filed, kStrokes);

    auto* canvas = rig.window->canvas();
    const QImage shown = canvas->grab().toImage();
    const QImage content = s.whiteboardPainter->getContentLayer()->getImage().copy();
    ASSERT_FALSE(testsupport::paintedBox(content).isEmpty());

    s.setupRedrawCallback();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !s.redrawTasks.framePending(); }));
    EXPECT_TRUE(s.whiteboardPainter->getContentLayer()->getImage() == content) << "content layer";
    EXPECT_TRUE(canvas->grab().toImage() == shown) << "frame";
}

// Stroke ends queued behind each other share one frame; any other step, or another page, keeps
// its own.
TEST(RemoteBurst, QueuedStrokeEndsShareAFrame) {
    const auto page = FPage::create();
    const auto other = FPage::create();
    const auto trace = std::make_shared<FGraphicTrace>();
    const auto list = std::make_shared<const QList<FGraphicPtr>>();
    const auto end = [&](double x, const FPagePtr& p, FDrawerType type = FDrawerType::end) {
        return RedrawTask{.dirtyRects = {DirtyRect(x, 0, x + 10, 10)}, .drawerType = type, .liveGraphic = trace,
                          .graphics = list, .page = p};
    };
    RedrawTaskQueue tasks;
    tasks.push(end(0, page));
    tasks.push(end(100, page));
    tasks.push(end(200, page));
    tasks.push(end(300, page, FDrawerType::undo));
    tasks.push(end(400, page));
    tasks.push(end(500, other));
    EXPECT_EQ(tasks.size(), 4u);
    ASSERT_TRUE(tasks.takeNext());
    ASSERT_TRUE(tasks.redrawModel && tasks.redrawModel->area);
    EXPECT_EQ(*tasks.redrawModel->area, DirtyRect(0, 0, 210, 10));
}
