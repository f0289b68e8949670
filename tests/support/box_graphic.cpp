/*
 * Painting fills the rectangle and counts the call; gids come from one process-wide counter, so
 * numbering continues across tests.
 */
#include "support/box_graphic.h"

namespace testsupport {

void BoxGraphic::onDraw(QPainter& canvas) {
    ++draws;
    canvas.fillRect(rect, color);
}

std::shared_ptr<BoxGraphic> box(QRectF r, QColor c, int type) {
    static int counter = 0;
    auto g = std::make_shared<BoxGraphic>(r, c, type);
    g->gid = QStringLiteral("box_%1").arg(++counter);
    return g;
}

}  // namespace testsupport
