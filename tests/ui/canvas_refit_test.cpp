// After the canvas re-fits to a new window size, what repaints only an area (an undo, a redo, a
// label that goes) must find every graphic where it is now: hidden graphics are measured in the
// new pixels too, and the page's index follows, so the window still equals a full redraw.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>

#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_name_label.h"
#include "graphic/name_label_checker.h"
#include "page/f_page.h"
#include "platform/wb_clock.h"
#include "shape_rig.h"

namespace {

using Kind = PointerEvent::Kind;

struct RefitRig : screentest::ShapeRig {
    qint64 t = 1000;

    FGraphicManager& graphics() { return *state().currentPage->graphicManager; }
    // A drag of the shape tool from one canvas fraction to another.
    void shape(const char* name, QPointF from, QPointF to) {
        tool(name);
        send(Kind::down, at(from.x(), from.y()), 1, t);
        for (int i = 1; i <= 4; ++i) {
            const QPointF p = from + (to - from) * (i / 4.0);
            send(Kind::move, at(p.x(), p.y()), 1, t += 20);
            frames();
        }
        send(Kind::up, at(to.x(), to.y()), 1, t += 20);
        frames();
    }
    void command(const char* type) {
        state().onHostCommand(QString::fromLatin1(type), QStringLiteral("{}"));
        frames();
    }
    void resize(QSize size) {
        const QSizeF before = state().canvasSize;
        rig.window->resize(size);
        ASSERT_TRUE(testsupport::waitUntil([&] { return state().canvasSize != before && rig.settled(); }));
        frames();
    }
};

TEST(CanvasRefit, AShapeHiddenDuringAResizeComesBackWhole) {
    struct Case {
        const char* shape;
        QSize window;
    } cases[] = {
        // Sizes of the board's aspect, so that the canvas has whole pixels.
        {"circle", QSize(1120, 630)},   // grown: the old bound is too small
        {"pentagon", QSize(560, 315)},  // shrunk: the old bound is elsewhere, the outline thin
        {"rect", QSize(960, 700)},      // wider than the board's aspect
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " at " + std::to_string(c.window.width()) + " x " +
                     std::to_string(c.window.height()));
        RefitRig r;
        r.shape("line", {0.1, 0.8}, {0.9, 0.8});  // something the repaint must keep
        r.shape(c.shape, {0.4, 0.3}, {0.7, 0.7});
        r.command("tool_undo");
        r.resize(c.window);
        r.command("tool_redo");
        const QImage screen = r.shown();
        EXPECT_EQ(RefitRig::differing(screen, r.fullRedraw()), 0);
    }
}

TEST(CanvasRefit, ALabelKeepsItsPlaceAndWhenItGoesLeavesWhatLiesUnderIt) {
    RefitRig r;
    r.shape("line", {0.1, 0.3}, {0.9, 0.3});
    auto label = std::make_shared<FGraphicNameLabel>();
    label->gid = QStringLiteral("label");
    label->name = QStringLiteral("Bob");
    label->labelColor = QColor(0, 128, 0);
    // Its bottom on the line, in the canvas's pixels now.
    const QSizeF before = r.state().canvasSize;
    label->anchor = QPointF(0.5 * before.width(), 0.3 * before.height() + 4);
    label->screenRect = QRectF(QPointF(0, 0), before);
    label->show();
    r.graphics().addGraphic(label);
    r.fullRedraw();
    ASSERT_TRUE(label->isDrawn);

    // Grown: the line's bound in the old pixels lies above the label's new place.
    r.resize(QSize(1280, 720));
    const QSizeF after = r.state().canvasSize;
    ASSERT_EQ(after, QSizeF(1280, 720));
    const QRectF tag = label->getBound().toRectF();
    EXPECT_NEAR(tag.right(), 0.5 * after.width(), 1.0);
    EXPECT_NEAR(tag.bottom(), 0.3 * after.height() + 4 * after.height() / before.height(), 1.0);

    WbClock::setFixedForTest(WbClock::nowMs() + NameLabelChecker::kExpiryMs + 1000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return r.graphics().nameLabels.isEmpty(); }));
    WbClock::resetForTest();
    const QImage screen = r.shown();
    EXPECT_EQ(RefitRig::differing(screen, r.fullRedraw()), 0);
}

TEST(CanvasRefit, ACanvasWithAFractionalSideRepaintsItsPartlyCoveredRowAsAFullRedraw) {
    RefitRig r;
    r.resize(QSize(1100, 700));  // not the board's aspect: the canvas is 1100 x 618.75
    ASSERT_NE(r.state().canvasSize.height(), std::floor(r.state().canvasSize.height()));
    r.shape("rect", {0.2, 0.9}, {0.5, 0.999});
    const QImage screen = r.shown();
    EXPECT_EQ(RefitRig::differing(screen, r.fullRedraw()), 0);
}

}  // namespace
