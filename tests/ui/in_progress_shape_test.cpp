// A shape still being drawn is painted live by its own steps; whatever else re-records the content
// picture meanwhile (another pointer's shape, a peer's undo) must leave it out, so that once every
// pointer is up the screen shows exactly what a full redraw shows.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "action/f_action.h"
#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "page/f_page.h"
#include "screen_test_support.h"
#include "ui/f_whiteboard.h"
#include "ui/gesture_set_registration.h"

namespace {

using screentest::pointer;
using Kind = PointerEvent::Kind;

struct ShapeRig {
    screentest::ScreenRig rig{QSize(800, 500)};

    ShapeRig() {
        registerGestureSet();
        auto& s = rig.state();
        s.sessionJoiner = [](const QString&) {};
        s.sessionLeaver = [] {};
        s.onHostCommand(QStringLiteral("JoinWhiteBoard"),
                        QStringLiteral(R"({"number":"1","role":0,"nickName":"A","sessionId":"s",)"
                                       R"("owerNumber":"1","isInfinity":0,"marsHost":""})"));
    }
    FWhiteBoardStatusState& state() { return rig.state(); }
    void tool(const char* shape) {
        state().onHostCommand(QStringLiteral("tool_shape"),
                              QStringLiteral(R"({"color":"#FF0000","size":"l","shape":"%1"})").arg(shape));
    }
    // Canvas fractions to window coordinates.
    QPointF at(double fx, double fy) {
        const QPointF o = state().canvasOrigin();
        return {o.x() + state().canvasSize.width() * fx, o.y() + state().canvasSize.height() * fy};
    }
    void send(Kind kind, QPointF p, int id, qint64 t) {
        const PointerEvent e = pointer(kind, p.x(), p.y(), id, t);
        if (kind == Kind::down)
            state().onPointerDown(e);
        else if (kind == Kind::move)
            state().onPointerMove(e);
        else
            state().onPointerUp(e);
    }
    // Lets the painter and the frame pacing catch up, as a user's pause between events does.
    void frames() {
        ASSERT_TRUE(rig.settled());
        testsupport::waitUntil([] { return false; }, 20);
    }
    QImage shown() {
        frames();
        return rig.window->canvas()->grab().toImage();
    }
    QImage fullRedraw() {
        state().setupRedrawCallback();
        return shown();
    }
    static int differing(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) ++n;
        return n;
    }
};

TEST(InProgressShape, ASecondPointersLineOverAFirstMatchesAFullRedraw) {
    ShapeRig r;
    r.tool("line");
    qint64 t = 1000;
    r.send(Kind::down, r.at(0.2, 0.5), 1, t);
    for (int i = 1; i <= 5; ++i) {
        r.send(Kind::move, r.at(0.2 + 0.05 * i, 0.5), 1, t += 20);
        r.frames();
    }
    // A second finger draws a line across the first while it is still open.
    r.send(Kind::down, r.at(0.3, 0.3), 2, t += 20);
    for (int i = 1; i <= 5; ++i) {
        r.send(Kind::move, r.at(0.3 + 0.02 * i, 0.3 + 0.08 * i), 2, t += 20);
        r.send(Kind::move, r.at(0.45 + 0.05 * i, 0.5), 1, t += 20);
        r.frames();
    }
    r.send(Kind::up, r.at(0.4, 0.7), 2, t += 20);
    r.frames();
    r.send(Kind::up, r.at(0.7, 0.5), 1, t += 20);
    const QImage screen = r.shown();
    ASSERT_EQ(r.state().currentPage->graphicManager->allGraphics.size(), 2);
    EXPECT_EQ(ShapeRig::differing(screen, r.fullRedraw()), 0);
}

TEST(InProgressShape, APeersUndoWhileAShapeIsDraggedLeavesNoGhost) {
    for (const char* shape : {"rect", "circle", "line"}) {
        SCOPED_TRACE(shape);
        ShapeRig r;
        r.tool("line");
        qint64 t = 1000;
        // A line across where the shape will be drawn: its undo re-records that area.
        r.send(Kind::down, r.at(0.1, 0.3), 1, t);
        r.send(Kind::move, r.at(0.9, 0.3), 1, t += 20);
        r.send(Kind::up, r.at(0.9, 0.3), 1, t += 20);
        r.frames();
        const auto page = r.state().currentPage;
        const auto actions = page->actionManager->getActions();
        ASSERT_EQ(actions.size(), 1u);

        r.tool(shape);
        r.send(Kind::down, r.at(0.3, 0.2), 1, t += 20);
        for (int i = 1; i <= 3; ++i) {
            r.send(Kind::move, r.at(0.3 + 0.05 * i, 0.2 + 0.05 * i), 1, t += 20);
            r.frames();
        }
        // The undo arrives mid-drag, as a peer's would, and repaints the content.
        ASSERT_TRUE(page->actionManager->undoActionById(actions[0]->id).success);
        r.frames();
        for (int i = 4; i <= 8; ++i) {
            r.send(Kind::move, r.at(0.3 + 0.05 * i, 0.2 + 0.05 * i), 1, t += 20);
            r.frames();
        }
        r.send(Kind::up, r.at(0.7, 0.6), 1, t += 20);
        const QImage screen = r.shown();
        EXPECT_EQ(ShapeRig::differing(screen, r.fullRedraw()), 0);
    }
}

}  // namespace
