/*
 * Repaint requests go into the redraw queue, and frame() drains one step of it into an image, then
 * reports the frame to the scheduler.
 */
#include "support/fake_screen.h"

#include <QPainter>

#include "platform/scheduler.h"
#include "ui/f_whiteboard_painter.h"

namespace testsupport {

QSizeF FakeScreen::getWindowSize() const { return windowSize.isEmpty() ? canvasSize : windowSize; }

void FakeScreen::postRepaint(RedrawTask task) {
    // Recorded as a copy first, because the next line moves the task away.
    tasks.push_back(task);
    redraws.push(std::move(task));
}

void FakeScreen::setupRedrawCallback() {
    ++redrawRequests;
    redraws.requestFullRedraw();
}

QImage FakeScreen::frame(FWhiteBoardPainter& painter) {
    redraws.takeNext();
    QImage image(canvasSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    // The first frame, or one after a canvas size change, finds no matching image and starts
    // transparent.
    if (keepPixels && kept.size() == image.size()) {
        image = kept;
    } else {
        image.fill(Qt::transparent);
    }
    QPainter p(&image);
    painter.getPainter(redraws.redrawModel, redraws.shouldRedraw, redraws.shouldResize)->paint(p, canvasSize);
    p.end();
    if (keepPixels) kept = image;
    // As the window reports its frames.
    Scheduler::instance().frameDrawn();
    return image;
}

}  // namespace testsupport
