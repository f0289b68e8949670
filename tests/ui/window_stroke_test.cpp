// The real window end to end in one process: mouse events on the canvas widget draw a stroke
// through a trace action, its drawer, the redraw queue and the painter; the canvas and a PNG
// snapshot then show it where it was drawn and nowhere else.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "action/f_action_draw_trace.h"
#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/pen/pen_point.h"
#include "graphic/pen/pen_type.h"
#include "model/f_constants.h"
#include "page/f_page.h"
#include "screen_test_support.h"
#include "ui/f_whiteboard.h"

namespace {

// A minimal pen: a trace action per stroke, points in relative units of the canvas.
class PenTool : public FGesture {
public:
    // Set between a press and its release only, so a move or release without a press before it
    // draws nothing.
    std::shared_ptr<FActionDrawTrace> action;
    bool onTouchEvent(const PointerEvent& event, QObject*) override {
        const auto& d = GlobalDataManager::instance();
        // Points are stored as fractions of the drawer area, once the canvas offset is taken off.
        // With a drawer 640 wide and no offset, x = 100 becomes 100 / 640 = 0.15625.
        const PenPoint p(QPointF((event.position.x() - d.canvasOffsetX) / d.drawerWidth,
                                 (event.position.y() - d.canvasOffsetY) / d.drawerHeight),
                         event.timeStamp, 1.0);
        if (event.isDown()) {
            auto graphic = std::make_shared<FGraphicTrace>();
            graphic->gid = QStringLiteral("stroke");
            graphic->setPen(PenType::NORMALPEN);
            graphic->setPenColor(Qt::red);
            graphic->setPenSize(8);
            graphic->setCanvasSize(d.drawerWidth, d.drawerHeight);
            graphic->kind = FGraphic::kindInProgress;
            // The graphic joins the page while still in progress, and the action then works on
            // that same object. The first point goes in last, once the action has a graphic to add
            // it to.
            page->graphicManager->addGraphic(graphic);
            action = std::make_shared<FActionDrawTrace>(page);
            action->graphic = graphic;
            action->start(p);
        } else if (event.isMove() && action) {
            action->doing(p);
        } else if (event.isUp() && action) {
            action->end(p);
            // Dropping the action ends the stroke: later moves are ignored until the next press
            // makes a new one.
            action.reset();
        }
        return true;
    }
};

}  // namespace

TEST(WindowStroke, MouseStrokeShowsOnTheCanvasAndInTheSnapshot) {
    screentest::ScreenRig rig(QSize(640, 400));
    ASSERT_TRUE(rig.settled());
    auto& s = rig.state();
    auto dispatcher = s.localDispatcher();
    dispatcher->addGesture(std::make_shared<PenTool>());
    dispatcher->setActiveGesture(0);
    dispatcher->attachPage(s.currentPage);
    s.isToolActive = true;
    // The board gets the size the canvas is expected to have, 640 by 360, so that one board unit
    // is one canvas pixel and the checks below can use the mouse positions as they are.
    GlobalDataManager::instance().boardWidth = 640;
    GlobalDataManager::instance().boardHeight = 360;

    auto* canvas = rig.window->canvas();
    // The window is 400 high but the canvas only 360, starting 20 down. Mouse points and grabbed
    // pixels count from the canvas's own corner, so y = 100 means the same row in both.
    ASSERT_EQ(canvas->geometry(), QRect(0, 20, 640, 360));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100), 5);
    for (int i = 1; i <= 20; ++i) {
        // A move has no button that caused it, hence NoButton, but it must list the left button as
        // held to count as a drag. The x positions run from 115 to 400 in steps of 15, ending
        // where the release happens.
        QMouseEvent move(QEvent::MouseMove, QPointF(100 + 15 * i, 100), canvas->mapToGlobal(QPointF(100 + 15 * i, 100)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // The stamps run from 1030 to 1600, 30 apart, so the pen sees an even speed however long
        // the loop really takes.
        move.setTimestamp(1000 + 30 * i);
        QCoreApplication::sendEvent(canvas, &move);
        // The condition never holds, so this only lets a little time pass between two moves.
        testsupport::waitUntil([] { return false; }, 5);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(400, 100), 5);
    // The stroke must have left the in-progress list and no redraw may be running, asked for or
    // queued. Checking fewer of these could let the grab below catch a canvas without the finished
    // stroke.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        s.whiteboardPainter->messageQueue->drain();
        return s.currentPage->graphicManager->inProgressList.isEmpty() && !s.isProcessingRedraw &&
               !s.redrawTasks.framePending() && s.whiteboardPainter->messageQueue->queue.empty();
    }));

    // grab() makes the widget paint itself into a pixmap, so this checks what a paint yields, not
    // what is on the screen.
    const QImage shown = canvas->grab().toImage();
    // Halfway between x = 100 and x = 400 on the stroke's row. The next two points lie 100 pixels
    // below it and 50 pixels before its start, far beyond a pen of size 8.
    EXPECT_EQ(QColor(shown.pixel(250, 100)).red(), 255) << "on the stroke";
    EXPECT_NE(QColor(shown.pixel(250, 200)), QColor(Qt::red)) << "below it";
    EXPECT_NE(QColor(shown.pixel(50, 100)), QColor(Qt::red)) << "before its start";

    QTemporaryDir dir;
    const QString path = dir.filePath("stroke.png");
    // The export names the file it wrote; stopping here on a mismatch keeps the pixel checks from
    // reading an image that was not loaded.
    ASSERT_EQ(screentest::exported(s, path).written, path);
    const QImage png(path);
    ASSERT_EQ(png.size(), QSize(640, 360));
    // The picture has the canvas's size, so the same coordinates hit the same spots of the stroke.
    EXPECT_EQ(QColor(png.pixel(250, 100)), QColor(Qt::red));
    EXPECT_NE(QColor(png.pixel(250, 200)), QColor(Qt::red));
}

#include "gesture/f_gesture_trace.h"
#include "ui/f_whiteboard_selected_graphic.h"

TEST(WindowStroke, ThePenToolOfTheGestureSetDrawsFromMouseEvents) {
    screentest::ScreenRig rig(QSize(640, 400));
    ASSERT_TRUE(rig.settled());
    auto& s = rig.state();
    GlobalDataManager::instance().boardWidth = 640;
    GlobalDataManager::instance().boardHeight = 360;
    s.userManager.setDispatcherUserInfo(rig.window->canvas(), s.selectedGraphicController.get());
    auto dispatcher = s.localDispatcher();
    dispatcher->attachPage(s.currentPage);
    ASSERT_TRUE(dispatcher->setActiveGesture(0));
    // The cast gives null if the gesture at index 0 is of another type, and the check after it
    // stops the test before the pen is used.
    auto pen = std::dynamic_pointer_cast<FGestureTrace>(dispatcher->activeGesture());
    ASSERT_TRUE(pen);
    // Colour and size are set before the press, so the stroke is drawn with known values.
    pen->color = QColor(Qt::red);
    pen->size = 6;
    s.isToolActive = true;

    auto* canvas = rig.window->canvas();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 200), 5);
    for (int i = 1; i <= 20; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(100 + 15 * i, 200),
                         canvas->mapToGlobal(QPointF(100 + 15 * i, 200)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        move.setTimestamp(1000 + 30 * i);
        QCoreApplication::sendEvent(canvas, &move);
        testsupport::waitUntil([] { return false; }, 5);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(400, 200), 5);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        s.whiteboardPainter->messageQueue->drain();
        // The in-progress list is also empty before a stroke exists. Asking for at least one
        // graphic keeps the wait from ending at once with nothing drawn.
        return !s.currentPage->graphicManager->allGraphics.isEmpty() &&
               s.currentPage->graphicManager->inProgressList.isEmpty() && !s.isProcessingRedraw &&
               !s.redrawTasks.framePending() && s.whiteboardPainter->messageQueue->queue.empty();
    }));
    const QImage shown = canvas->grab().toImage();
    // Red only has to exceed 200 here, which leaves room for a pen that blends with the page,
    // while the background below must match exactly, alpha included.
    EXPECT_GT(QColor(shown.pixel(250, 200)).red(), 200) << "on the stroke";
    EXPECT_EQ(shown.pixel(250, 300), DefaultBgColors::DarkBgColor().rgba())
        << "below it, between the page's dots";
}
