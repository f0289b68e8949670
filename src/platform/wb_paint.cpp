#include "platform/wb_paint.h"

#include <QPainterPathStroker>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace {

// Keeps the painter's paint state unchanged for the caller.
class PaintStateGuard {
public:
    explicit PaintStateGuard(QPainter& painter)
        : painter_(painter),
          pen_(painter.pen()),
          brush_(painter.brush()),
          mode_(painter.compositionMode()),
          hints_(painter.renderHints()) {}
    ~PaintStateGuard() {
        painter_.setPen(pen_);
        painter_.setBrush(brush_);
        painter_.setCompositionMode(mode_);
        painter_.setRenderHints(QPainter::RenderHints(~0), false);
        painter_.setRenderHints(hints_, true);
    }
    PaintStateGuard(const PaintStateGuard&) = delete;
    PaintStateGuard& operator=(const PaintStateGuard&) = delete;

private:
    QPainter& painter_;
    QPen pen_;
    QBrush brush_;
    QPainter::CompositionMode mode_;
    QPainter::RenderHints hints_;
};

}  // namespace

WbPaint WbPaint::fill(const QColor& color) {
    WbPaint p;
    p.style = Style::Fill;
    p.color = color;
    return p;
}

WbPaint WbPaint::stroke(const QColor& color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
    WbPaint p;
    p.style = Style::Stroke;
    p.color = color;
    p.strokeWidth = static_cast<float>(width);
    p.strokeCap = cap;
    p.strokeJoin = join;
    return p;
}

void WbPaint::setOpacity(double opacity) {
    if (!std::isfinite(opacity)) return;
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
}

QPen WbPaint::pen() const {
    if (style != Style::Stroke) return QPen(Qt::NoPen);
    QPen p(QBrush(color), 0.0, Qt::SolidLine, strokeCap, strokeJoin);
    // A negative or non-finite width would be refused by QPen; treat it as a hairline.
    const double w = std::isfinite(strokeWidth) && strokeWidth > 0.0F ? strokeWidth : 0.0;
    p.setWidthF(w);
    p.setMiterLimit(strokeMiterLimit);
    return p;
}

QBrush WbPaint::brush() const {
    if (style != Style::Fill) return Qt::NoBrush;
    return QBrush(color);
}

void WbPaint::applyTo(QPainter& painter) const {
    painter.setPen(pen());
    painter.setBrush(brush());
    painter.setCompositionMode(blendMode);
    painter.setRenderHint(QPainter::Antialiasing, isAntiAlias);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, highFilterQuality);
}

void WbPaint::clear(QPainter& painter, const QRectF& area) {
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    const QRegion clip = painter.hasClipping() ? painter.clipRegion() : QRegion();
    if (clip.rectCount() > 1) {
        // A piece mapped back to logical pixels may have lost a fraction: the clip itself keeps
        // the fill exact, so each piece is filled a pixel wider.
        for (const QRect& r : clip)
            painter.fillRect(QRectF(r.adjusted(-1, -1, 1, 1)).intersected(area), Qt::transparent);
    } else {
        painter.fillRect(area, Qt::transparent);
    }
    painter.restore();
}

QPainterPath WbPaint::withWindingFill(const QPainterPath& path) {
    // Only the elements are read from the shared path, never its caches.
    QPainterPath copy;
    copy.setFillRule(Qt::WindingFill);
    copy.addPath(path);
    return copy;
}

QList<QPointF> WbPaint::zeroLengthSubpathPoints(const QPainterPath& path) {
    QList<QPointF> dots;
    const int n = path.elementCount();
    int i = 0;
    while (i < n) {
        const QPainterPath::Element start = path.elementAt(i);
        const QPointF origin(start.x, start.y);
        bool hasExtent = false;
        int j = i + 1;
        for (; j < n; ++j) {
            const QPainterPath::Element e = path.elementAt(j);
            if (e.isMoveTo()) break;
            if (QPointF(e.x, e.y) != origin) hasExtent = true;
        }
        if (!hasExtent) dots.append(origin);
        i = j;
    }
    return dots;
}

bool WbPaint::strokesThin(const QPainter& painter) const {
    if (style != Style::Stroke || !isAntiAlias || !(strokeWidth > 0.0F) || !std::isfinite(strokeWidth)) {
        return false;
    }
    // The matrix's scale as the raster engine measures a pen for its thin-line test, rotated and
    // sheared ones included.
    const QTransform m = painter.deviceTransform();
    const double scale = std::sqrt(
        std::max(m.m11() * m.m11() + m.m21() * m.m21(), m.m12() * m.m12() + m.m22() * m.m22()));
    return strokeWidth * scale <= 1.0;
}

void WbPaint::fillThinStroke(QPainter& painter, const QPainterPath& path) const {
    // Qt draws a stroke at most a device pixel wide as a thin line, which it cuts at the clip
    // before rasterising: the same line comes out a level off under another clip (a repainted
    // area, a piece of a banded paint). Its outline filled is the same under any clip.
    QPainterPathStroker stroker(pen());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(color));
    painter.drawPath(stroker.createStroke(path));
}

template <class AddShape>
bool WbPaint::fillIfThin(QPainter& painter, AddShape&& addShape) const {
    if (!strokesThin(painter)) return false;
    QPainterPath path;
    addShape(path);
    fillThinStroke(painter, path);
    return true;
}

void WbPaint::drawPath(QPainter& painter, const QPainterPath& path) const {
    PaintStateGuard guard(painter);
    applyTo(painter);
    if (strokesThin(painter)) {
        fillThinStroke(painter, path);
    } else {
        painter.drawPath(withWindingFill(path));
    }
    // A zero-length stroke: the canvas draws its cap, Qt draws nothing. A flat cap has nothing
    // to show.
    if (style == Style::Stroke && strokeCap != Qt::FlatCap) {
        const QList<QPointF> dots = zeroLengthSubpathPoints(path);
        for (const QPointF& dot : dots) painter.drawPoint(dot);
    }
}

void WbPaint::drawRect(QPainter& painter, const QRectF& rect) const {
    PaintStateGuard guard(painter);
    applyTo(painter);
    if (fillIfThin(painter, [&](QPainterPath& p) { p.addRect(rect); })) return;
    painter.drawRect(rect);
}

void WbPaint::drawRoundRect(QPainter& painter, const QRectF& rect, double rx, double ry) const {
    PaintStateGuard guard(painter);
    applyTo(painter);
    if (fillIfThin(painter, [&](QPainterPath& p) { p.addRoundedRect(rect, rx, ry, Qt::AbsoluteSize); }))
        return;
    painter.drawRoundedRect(rect, rx, ry, Qt::AbsoluteSize);
}

void WbPaint::drawCircle(QPainter& painter, const QPointF& center, double radius) const {
    PaintStateGuard guard(painter);
    applyTo(painter);
    if (fillIfThin(painter, [&](QPainterPath& p) { p.addEllipse(center, radius, radius); })) return;
    painter.drawEllipse(center, radius, radius);
}

void WbPaint::drawOval(QPainter& painter, const QRectF& rect) const {
    PaintStateGuard guard(painter);
    applyTo(painter);
    if (fillIfThin(painter, [&](QPainterPath& p) { p.addEllipse(rect); })) return;
    painter.drawEllipse(rect);
}

void WbPaint::drawLine(QPainter& painter, const QPointF& from, const QPointF& to) const {
    PaintStateGuard guard(painter);
    WbPaint asStroke = *this;
    // A line is always stroked, whatever the paint's style.
    asStroke.style = Style::Stroke;
    asStroke.applyTo(painter);
    if (from == to) {
        if (strokeCap != Qt::FlatCap) painter.drawPoint(from);
        return;
    }
    if (asStroke.fillIfThin(painter, [&](QPainterPath& p) {
            p.moveTo(from);
            p.lineTo(to);
        })) {
        return;
    }
    painter.drawLine(from, to);
}

void WbPaint::drawImage(QPainter& painter, const QRectF& target, const QImage& image) const {
    if (image.isNull()) return;
    PaintStateGuard guard(painter);
    applyTo(painter);
    painter.drawImage(target, image);
}

namespace WbPainter {
void apply(QPainter& painter, const WbPaint& paint) { paint.applyTo(painter); }
void drawPath(QPainter& painter, const QPainterPath& path, const WbPaint& paint) { paint.drawPath(painter, path); }
void drawLine(QPainter& painter, QPointF a, QPointF b, const WbPaint& paint) { paint.drawLine(painter, a, b); }
void drawRect(QPainter& painter, const QRectF& rect, const WbPaint& paint) { paint.drawRect(painter, rect); }
void drawRoundRect(QPainter& painter, const QRectF& rect, double rx, double ry, const WbPaint& paint) {
    paint.drawRoundRect(painter, rect, rx, ry);
}
void drawOval(QPainter& painter, const QRectF& rect, const WbPaint& paint) { paint.drawOval(painter, rect); }
void drawCircle(QPainter& painter, QPointF center, double radius, const WbPaint& paint) {
    paint.drawCircle(painter, center, radius);
}
}  // namespace WbPainter
