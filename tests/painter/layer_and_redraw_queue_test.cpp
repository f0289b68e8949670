#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "page/f_page.h"
#include "ui/f_simple_draw_layer.h"
#include "support/test_support.h"
#include "ui/redraw_task_queue.h"

namespace {
using testsupport::kBlue;
using testsupport::kRed;
}  // namespace

// The screen's frame gate: a task never overwrites a pending full redraw or resize, and a task
// whose model a resize frame skipped is painted next.
TEST(FRedrawTaskQueueTest, PendingFullRedrawAndResizeAreNeverWipedByTheNextTask) {
    RedrawTaskQueue queue;
    RedrawTask undo;
    undo.drawerType = FDrawerType::undo;
    queue.requestFullRedraw();
    queue.push(undo);
    EXPECT_FALSE(queue.takeNext());
    EXPECT_TRUE(queue.shouldRedraw);
    queue.onFramePainted();
    EXPECT_TRUE(queue.takeNext());
    ASSERT_TRUE(queue.redrawModel);
    EXPECT_EQ(queue.redrawModel->drawerType, FDrawerType::undo);
    // A second task waits for the first one's frame.
    RedrawTask redo;
    redo.drawerType = FDrawerType::redo;
    queue.push(redo);
    EXPECT_FALSE(queue.takeNext());
    EXPECT_EQ(queue.redrawModel->drawerType, FDrawerType::undo);
    // A resize lands on the pending undo: the resize frame skips the model, so it comes back.
    queue.requestResize();
    queue.onFramePainted();
    EXPECT_TRUE(queue.takeNext());
    EXPECT_EQ(queue.redrawModel->drawerType, FDrawerType::undo);
    queue.onFramePainted();
    EXPECT_TRUE(queue.takeNext());
    EXPECT_EQ(queue.redrawModel->drawerType, FDrawerType::redo);
    // A full redraw supersedes what was queued before it.
    queue.onFramePainted();
    queue.push(undo);
    queue.requestFullRedraw();
    queue.onFramePainted();
    EXPECT_FALSE(queue.takeNext());
}

TEST(FRedrawTaskQueueTest, TasksOfAnotherPageAreDropped) {
    RedrawTaskQueue queue;
    auto shown = FPage::create();
    RedrawTask stale;
    stale.page = FPage::create();
    stale.drawerType = FDrawerType::undo;
    RedrawTask current;
    current.page = shown;
    current.drawerType = FDrawerType::redo;
    queue.push(stale);
    queue.push(current);
    EXPECT_TRUE(queue.takeNext(shown));
    EXPECT_EQ(queue.redrawModel->drawerType, FDrawerType::redo);
}

TEST(FSimpleDrawLayerTest, NeverEmptyAndReplayKeepsTheOldPicture) {
    FSimpleDrawLayer layer(0, 0);
    EXPECT_FALSE(layer.getImage().isNull());
    EXPECT_EQ(layer.getImage().size(), QSize(1, 1));
    layer.resizeLayer(20, 10);
    layer.getCanvas(false).fillRect(QRectF(0, 0, 5, 5), Qt::red);
    EXPECT_EQ(layer.getImage().pixel(1, 1), kRed);
    layer.getCanvas(true).fillRect(QRectF(10, 0, 5, 5), Qt::blue);
    const QImage& replayed = layer.getImage();
    EXPECT_EQ(replayed.pixel(1, 1), kRed);
    EXPECT_EQ(replayed.pixel(11, 1), kBlue);
    layer.getCanvas(false);
    EXPECT_EQ(layer.getImage().pixel(1, 1), 0u);
}

TEST(FSimpleDrawLayerTest, ARecordingLeftOpenIsKeptByTheNextReplay) {
    FSimpleDrawLayer layer(20, 10);
    layer.getCanvas(true).fillRect(QRectF(0, 0, 5, 5), Qt::red);  // never read
    layer.getCanvas(true).fillRect(QRectF(10, 0, 5, 5), Qt::blue);
    EXPECT_EQ(layer.getImage().pixel(1, 1), kRed);
    EXPECT_EQ(layer.getImage().pixel(11, 1), kBlue);
}
