#include "support/fake_screen.h"

#include <QPainter>

#include "ui/f_whiteboard_painter.h"

namespace testsupport {

QSizeF FakeScreen::getWindowSize() const { return windowSize.isEmpty() ? canvasSize : windowSize; }

void FakeScreen::setupRectList(std::vector<DirtyRect> dirtyRects, FDrawerType drawerType,
                               std::shared_ptr<FGraphic> liveGraphic, QPainter::CompositionMode paint,
                               bool isRemote, FGraphicListRef overlayGraphics, FGraphicListRef graphics,
                               std::shared_ptr<FPage> page, bool isDelete) {
    FRedrawTask task{
        std::move(dirtyRects),      drawerType,          std::move(liveGraphic), paint,   isRemote,
        std::move(overlayGraphics), std::move(graphics), std::move(page),        isDelete};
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
    if (keepPixels && kept.size() == image.size()) {
        image = kept;
    } else {
        image.fill(Qt::transparent);
    }
    QPainter p(&image);
    painter.getPainter(redraws.redrawModel, redraws.shouldRedraw, redraws.shouldResize)->paint(p, canvasSize);
    p.end();
    if (keepPixels) kept = image;
    return image;
}

}  // namespace testsupport
