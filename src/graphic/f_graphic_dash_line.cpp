#include "graphic/f_graphic_dash_line.h"

#include "graphic/shape_geometry.h"
#include "model/f_global_data_manager.h"
#include "platform/dashed_path.h"

FGraphicDashLine::FGraphicDashLine() {
    outlinePath.setFillRule(Qt::WindingFill);
    areaPath.setFillRule(Qt::WindingFill);

    outlinePaint.style = WbPaint::Style::Stroke;
    outlinePaint.color = QColor::fromRgba(0xFFFF0000);
    // The outline replaces what lies under it, so the translucent area does not tint it.
    outlinePaint.blendMode = QPainter::CompositionMode_Source;
    outlinePaint.strokeWidth = static_cast<float>(5 * GlobalDataManager::instance().getSizeRadio());
    outlinePaint.strokeCap = Qt::RoundCap;
    outlinePaint.strokeJoin = Qt::RoundJoin;
    outlinePaint.isAntiAlias = true;

    areaPaint.style = WbPaint::Style::Fill;
    areaPaint.color = QColor::fromRgba(0x33FF0000);
    areaPaint.strokeCap = Qt::RoundCap;
    areaPaint.strokeJoin = Qt::RoundJoin;
    areaPaint.isAntiAlias = true;
}

DirtyRect FGraphicDashLine::moveTo(QPointF p) {
    outlinePath.moveTo(p);
    areaPath.moveTo(p);
    return getBound();
}

DirtyRect FGraphicDashLine::line2(QPointF p) {
    outlinePath.lineTo(p);
    areaPath.lineTo(p);
    return getBound();
}

bool FGraphicDashLine::isEmpty() const {
    for (const double length : DashedPath::contourLengths(outlinePath)) {
        if (length > 0.0) return false;
    }
    return true;
}

void FGraphicDashLine::onDraw(QPainter& canvas) {
    if (!visible) return;
    QPainterPath area = areaPath;
    area.closeSubpath();
    areaPaint.drawPath(canvas, area);
    const double r = GlobalDataManager::instance().getSizeRadio();
    // The cutter answers nothing for non-positive lengths, so a zero ratio cannot spin here.
    const QPainterPath dashes = DashedPath::dashPath(outlinePath, 20 * r, 15 * r);
    if (!dashes.isEmpty()) outlinePaint.drawPath(canvas, dashes);
}

DirtyRect FGraphicDashLine::getBound() const {
    const double w = outlinePaint.strokeWidth;
    // On a small drawer the dashes are thin: half their width and a pixel of antialiasing can be
    // more than the width.
    return ShapeGeometry::strokedShapeBound(outlinePath.boundingRect(), w, w, nullptr);
}

void FGraphicDashLine::unload() {
    outlinePath = QPainterPath();
    outlinePath.setFillRule(Qt::WindingFill);
    areaPath = QPainterPath();
    areaPath.setFillRule(Qt::WindingFill);
}
