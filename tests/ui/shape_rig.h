#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>

#include "screen_test_support.h"
#include "ui/f_whiteboard.h"
#include "ui/gesture_set_registration.h"

namespace screentest {

// A shown window whose owner has joined alone, with the board's tools registered: tools are chosen
// by host commands and driven by pointer events at canvas fractions.
struct ShapeRig {
    screentest::ScreenRig rig;

    explicit ShapeRig(bool infinite = false) : rig(QSize(800, 500), infinite) {
        registerGestureSet();
        auto& s = rig.state();
        s.sessionJoiner = [](const QString&) {};
        s.sessionLeaver = [] {};
        s.onHostCommand(QStringLiteral("JoinWhiteBoard"),
                        QStringLiteral(R"({"number":"1","role":0,"nickName":"A","sessionId":"s",)"
                                       R"("owerNumber":"1","isInfinity":%1,"marsHost":""})")
                            .arg(infinite ? 1 : 0));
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
    void send(PointerEvent::Kind kind, QPointF p, int id, qint64 t) {
        const PointerEvent e = pointer(kind, p.x(), p.y(), id, t);
        if (kind == PointerEvent::Kind::down)
            state().onPointerDown(e);
        else if (kind == PointerEvent::Kind::move)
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

}  // namespace screentest
