// A page background appears on every board whatever the window had when the background was first
// drawn: two real boards, the owner's status records applied on the participant by its own loader.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "message/queue/f_simple_message_queue.h"
#include "model/f_constants.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/custom_painter/dot_drawable.h"
#include "painter/custom_painter/grid_drawable.h"
#include "painter/custom_painter/horizontal_stripes_drawable.h"
#include "platform/wb_clock.h"
#include "support/test_support.h"
#include "ui/f_simple_draw_layer.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/f_whiteboard_status.h"
#include "ui/f_whiteboard_status_state.h"

namespace {

struct Board {
    std::unique_ptr<FWhiteboardStatus> window;

    Board() : window(std::make_unique<FWhiteboardStatus>(QStringList{})) {
        window->resize(800, 500);
        // The session itself is not under test: joining opens no library.
        state().sessionJoiner = [](const QString&) {};
        state().sessionLeaver = [] {};
    }
    FWhiteBoardStatusState& state() const { return window->state(); }

    void join(bool owner, bool infinite) {
        const std::string message =
            std::string(R"({"number":")") + (owner ? "1" : "2") + R"(","role":)" + (owner ? "0" : "1") +
            R"(,"nickName":"N","sessionId":"s","owerNumber":"1",)" + R"("isInfinity":)" +
            (infinite ? "1" : "0") + R"(,"marsHost":"127.0.0.1:1"})";
        state().onHostCommand("JoinWhiteBoard", QString::fromStdString(message));
        handleMessages();
    }
    // The painter handles what waits, as it does while a hidden window waits to be shown.
    void handleMessages() const { state().whiteboardPainter->messageQueue->drain(); }
    void show() {
        window->show();
        ASSERT_TRUE(testsupport::waitUntil([&] { return state().framesPainted > 0; }));
    }
    // What the canvas shows under the graphics, once every waiting message and frame is done.
    QImage background() {
        testsupport::waitUntil([&] {
            handleMessages();
            return state().whiteboardPainter->messageQueue->queue.empty() &&
                   !state().redrawTasks.framePending();
        });
        return state().whiteboardPainter->bgLayer->getImage().copy();
    }
    // The status record this board sends, as the participant's library hands it over; each one a
    // millisecond newer than the last.
    ordered_json status() const {
        static qint64 now = 1'700'000'000'000;
        WbClock::setFixedForTest(++now);
        const ordered_json record = state().remoteRecords.saveWBStatus4Remote();
        WbClock::resetForTest();
        return record;
    }
    void apply(const ordered_json& status) {
        state().remoteRecords.loadDataForWBStatus(status);
        state().changeAutoColorByBgType();
        handleMessages();
    }
};

}  // namespace

TEST(BackgroundStart, EveryStartOrderShowsTheOwnersBackgroundOnBothBoards) {
    using Pick = std::function<FPageBgDrawablePtr()>;
    const Pick grid = [] { return std::make_shared<GridDrawable>(); };
    const Pick dots = [] { return std::make_shared<DotDrawable>(); };
    const Pick stripes = [] { return std::make_shared<HorizontalStripesDrawable>(); };
    struct Case {
        const char* name;
        bool infinite;
        bool ownerHidden;         // the owner joins before its window has a size
        std::vector<Pick> picks;  // backgrounds the owner picks while the participant is hidden
        bool newPage;             // the owner's last status adds a page and selects it
        QRgb colour;              // what both boards show away from any line or dot
    };
    const std::vector<Case> cases = {
        {"owner started hidden", false, true, {}, false, DefaultBgColors::DarkBgColor().rgba()},
        {"participant hidden while the owner changes the background, then keeps the same look",
         false,
         false,
         {grid, dots, dots},
         false,
         DefaultBgColors::DarkBgColor().rgba()},
        {"infinite board, both hidden", true, true, {stripes}, false, DefaultBgColors::LightBgColor().rgba()},
        {"participant hidden, a page added and selected",
         false,
         false,
         {grid},
         true,
         DefaultBgColors::LightBgColor().rgba()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalDataManager::resetForTest();
        Board owner;
        Board participant;
        if (!c.ownerHidden) owner.show();
        owner.join(true, c.infinite);
        if (c.ownerHidden) owner.show();
        participant.join(false, c.infinite);
        participant.state().adoptFullHistory(owner.status(), {});
        for (const Pick& pick : c.picks) {
            const auto pages = owner.state().pageManager;
            if (c.newPage && &pick == &c.picks.back()) {
                pages->generatePage()->setBackground(pick());
                (void)pages->selectPage(1);
            } else {
                pages->getActivePage()->setBackground(pick());
            }
            participant.apply(owner.status());
        }
        participant.show();
        const QImage shown = owner.background();
        EXPECT_EQ(shown.pixel(3, 3), c.colour);
        EXPECT_TRUE(participant.background() == shown);
    }
}
