/*
 * Holds the state the pens share and scales relative points to the canvas of the stroke.
 */
#include "graphic/pen/pen.h"

#include "model/f_global_data_manager.h"

Pen::Pen() { path.setFillRule(Qt::WindingFill); }

Pen::~Pen() = default;

void Pen::setCanvasSize(int w, int h) {
    curWidth = w;
    curHeight = h;
}

void Pen::clearLastToDrawPaths() {
    lastToDrawPaths.clear();
    secondToDrawPaths.clear();
}

void Pen::resetPath() {
    path = QPainterPath();
    // A new QPainterPath has the odd-even rule, so replacing the path drops the earlier setting.
    path.setFillRule(Qt::WindingFill);
}

QPointF Pen::toPixel(QPointF relative) const {
    const QSizeF s = GlobalDataManager::instance().canvasSizeFor(curWidth, curHeight);
    return {relative.x() * s.width(), relative.y() * s.height()};
}
