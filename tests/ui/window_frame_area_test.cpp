// The real window repaints only the area a frame changed: its paint events cover that area, not
// the canvas, and what the window shows (its backing store, not a fresh paint) still equals a full
// redraw of the page, also when the area grew after the frame was asked for.
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <memory>
#include <vector>

#include "action/f_action_draw_trace.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_name_label.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/pen/pen_point.h"
#include "graphic/pen/pen_type.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "page/f_page.h"
#include "screen_test_support.h"
#include "ui/f_whiteboard.h"

namespace {

// Every paint event's region on the canvas.
class PaintRegions : public QObject {
public:
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// A finished stroke across `from` to `to` (canvas pixels), not yet recorded anywhere.
std::shared_ptr<FGraphicTrace> strokeAcross(QPointF from, QPointF to, const QColor& color) {
    static int made = 0;
    const auto& d = GlobalDataManager::instance();
    auto g = std::make_shared<FGraphicTrace>();
    g->gid = QStringLiteral("stroke_%1").arg(++made);
    g->setPen(PenType::NORMALPEN);
    g->setPenColor(color);
    g->setPenSize(6);
    g->setCanvasSize(d.drawerWidth, d.drawerHeight);
    QList<PenPoint> points;
    for (int i = 0; i <= 12; ++i) {
        const QPointF p = from + (to - from) * (i / 12.0);
        points.append(PenPoint(QPointF(p.x() / d.drawerWidth, p.y() / d.drawerHeight), 0, 1.0));
    }
    g->setPointList(points);
    g->setTransformedPointList();
    return g;
}

struct FrameRig : screentest::ScreenRig {
    FrameRig() : ScreenRig(QSize(640, 400)) {}

    FGraphicManager& graphics() const { return *state().currentPage->graphicManager; }

    // The stroke's end, as its drawer gets it: recorded into the content, its frame asked for.
    void endStroke(const std::shared_ptr<FGraphicTrace>& g) {
        g->kind = FGraphic::kindInProgress;
        graphics().addGraphic(g);
        auto action = std::make_shared<FActionDrawTrace>(state().currentPage);
        action->graphic = g;
        state().whiteboardPainter->requestDraw(
            std::make_shared<KIVDrawerDrawTraceMsg>(KIVDrawerMessageType::drawtrace_end, action));
        state().whiteboardPainter->messageQueue->drain();
    }

    bool framesDone() const {
        return testsupport::waitUntil([&] {
            const auto& s = state();
            return s.redrawTasks.size() == 0 && !s.redrawTasks.framePending() && !s.isProcessingRedraw &&
                   s.whiteboardPainter->messageQueue->queue.empty();
        });
    }

    // What the window shows of the canvas: its backing store, as the screen gets it.
    QImage shown() const {
        auto* canvas = window->canvas();
        testsupport::waitUntil([] { return false; }, 30);  // updates still posted reach the store
        const QPoint at = canvas->mapTo(window.get(), QPoint(0, 0));
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), canvas->width(), canvas->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QImage afterFullRedraw() {
        state().setupRedrawCallback();
        EXPECT_TRUE(framesDone());
        return shown();
    }
};

}  // namespace

TEST(WindowFrameArea, AStrokeEndRepaintsItsAreaAndTheWindowEqualsAFullRedraw) {
    FrameRig rig;
    ASSERT_TRUE(rig.settled());
    for (int i = 0; i < 12; ++i) {
        auto g =
            strokeAcross(QPointF(20 + 50 * i, 30), QPointF(60 + 40 * i, 330), i % 2 ? Qt::red : Qt::blue);
        g->kind = FGraphic::kindFinishedTrace;
        rig.graphics().addGraphic(g);
    }
    rig.state().setupRedrawCallback();
    ASSERT_TRUE(rig.framesDone());

    PaintRegions paints;
    rig.window->canvas()->installEventFilter(&paints);
    struct Case {
        QPointF from, to;
    } cases[] = {{{100, 100}, {180, 120}}, {{400, 250}, {430, 200}}, {{5, 5}, {40, 10}}};
    for (const Case& c : cases) {
        paints.regions.clear();
        auto g = strokeAcross(c.from, c.to, Qt::darkGreen);
        rig.endStroke(g);
        ASSERT_TRUE(rig.framesDone());
        (void)rig.shown();
        ASSERT_FALSE(paints.regions.empty());
        const QRect near = g->getBound().toRectF().toAlignedRect().adjusted(-12, -12, 12, 12);
        for (const QRegion& r : paints.regions) {
            EXPECT_TRUE((r - near).isEmpty())
                << "painted " << r.boundingRect().x() << "," << r.boundingRect().y() << " "
                << r.boundingRect().width() << "x" << r.boundingRect().height();
        }
    }
    rig.window->canvas()->removeEventFilter(&paints);
    const QImage partial = rig.shown();
    EXPECT_TRUE(partial == rig.afterFullRedraw());
}

TEST(WindowFrameArea, AnAreaThatGrewAfterItsFrameWasAskedForIsShownToo) {
    FrameRig rig;
    ASSERT_TRUE(rig.settled());
    rig.endStroke(strokeAcross(QPointF(50, 50), QPointF(150, 80), Qt::blue));
    ASSERT_TRUE(rig.framesDone());

    // The next stroke's frame is asked for; before it is painted a label appears far from the
    // stroke, as a peer's message handled in between shows one.
    rig.endStroke(strokeAcross(QPointF(60, 300), QPointF(200, 320), Qt::red));
    ASSERT_TRUE(rig.state().redrawTasks.framePending());
    auto label = std::make_shared<FGraphicNameLabel>();
    label->gid = QStringLiteral("label");
    label->name = QStringLiteral("Bob");
    label->labelColor = QColor(0, 128, 0);
    label->anchor = QPointF(560, 120);
    label->screenRect = QRectF(QPointF(0, 0), rig.state().canvasSize);
    label->show();
    rig.graphics().addGraphic(label);
    ASSERT_TRUE(rig.framesDone());

    const QImage partial = rig.shown();
    const QRect tag = label->getBound().toRectF().toAlignedRect();
    EXPECT_EQ(partial.pixel(tag.left() + 3, tag.center().y()), QColor(0, 128, 0).rgb())
        << "the label is on screen";
    EXPECT_TRUE(partial == rig.afterFullRedraw());
}
