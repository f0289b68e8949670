/*
 * Draws a two-point segment kept in relative units and converts its colour and alpha to and from
 * properties. prepareToPaint refreshes the paint's alpha and width and rebuilds the pixel path;
 * onDraw and getBound then use that path as it stands. The base stroke size is unscaled, while the
 * paint holds the width for the current size ratio.
 */
#include "graphic/f_graphic_line.h"

#include <algorithm>

#include "graphic/shape_geometry.h"
#include "model/color_text.h"
#include "model/f_global_data_manager.h"
#include "parser/f_parser_utils.h"

FGraphicLine::FGraphicLine() {
    strokePaint.style = WbPaint::Style::Stroke;
    strokePaint.strokeCap = Qt::RoundCap;
    strokePaint.strokeJoin = Qt::RoundJoin;
    strokePaint.isAntiAlias = true;
    strokePaint.color = QColor(0, 0, 0);
    strokePaint.strokeWidth = 0;
}

void FGraphicLine::setStrokeSize(double size) {
    // The first positive size becomes the base and later calls leave it alone, changing only the
    // painted width. With a ratio of 0.5, size 4 keeps base 4 and paints 2 wide.
    if (!(baseStrokeSize > 0)) baseStrokeSize = size;
    // A zero or negative size paints as a hairline rather than keeping an older width.
    strokePaint.strokeWidth =
        static_cast<float>(std::max(0.0, size * GlobalDataManager::instance().getSizeRadio()));
}

// Returns the scaled width, not the base size given to setStrokeSize.
double FGraphicLine::getStrokeSize() const { return strokePaint.strokeWidth; }

void FGraphicLine::setStrokeColor(const QColor& color) { strokePaint.color = color; }

QColor FGraphicLine::getStrokeColor() const { return strokePaint.color; }

QRgb FGraphicLine::getGraphicColor() const { return strokePaint.color.rgba(); }

void FGraphicLine::setGraphicColor(QRgb argb) { strokePaint.color = QColor::fromRgba(argb); }

// Reads points[0] and points[1] unchecked, so both must exist before the path is built.
void FGraphicLine::lineTo() {
    const QSizeF s = canvasSize();
    path = QPainterPath();
    path.setFillRule(Qt::WindingFill);
    path.moveTo(points[0].x() * s.width(), points[0].y() * s.height());
    path.lineTo(points[1].x() * s.width(), points[1].y() * s.height());
}

void FGraphicLine::prepareToPaint() {
    strokePaint.color.setAlpha(paintAlpha());
    // Applied again at every paint so that the width follows a changed size ratio.
    setStrokeSize(baseStrokeSize);
    lineTo();
}

void FGraphicLine::onDraw(QPainter& canvas) {
    if (!visible) return;
    strokePaint.drawPath(canvas, path);
}

DirtyRect FGraphicLine::getBound() const {
    const double w = strokePaint.strokeWidth;
    const glm::dmat4* m = transformMatrix.get();
    return ShapeGeometry::strokedShapeBound(path.boundingRect(), w,
                                            m ? ShapeGeometry::meanAxisLength(*m, w) : w, m);
}

FGraphicPtr FGraphicLine::clone() const {
    auto c = std::make_shared<FGraphicLine>();
    c->gid = makeCloneGid();
    copySegmentInto(*c);
    c->setStrokeColor(getStrokeColor());
    // Passes the unscaled base, since getStrokeSize would be scaled twice: base 4 at ratio 0.5
    // would come out 1 wide instead of 2.
    c->setStrokeSize(baseStrokeSize);
    c->transformEnd();
    c->lineTo();
    return c;
}

ordered_json FGraphicLine::getProps() const {
    ordered_json m = FGraphic::getProps();
    m["color"] = ColorText::toGraphicText(strokePaint.color).toStdString();
    m["alpha"] = alpha;
    return m;
}

void FGraphicLine::modify(const ordered_json& props) {
    // Every key is read before any is applied, so a bad value throws and changes nothing.
    const auto newIndex = readIndexProp(props);
    // Props that are not an object change nothing, not even the index.
    if (!props.is_object()) return;
    const auto color = colorFromProps(props);
    const auto newAlpha = alphaFromProps(props);
    // An absent key leaves its field as it is, so props may carry a partial change.
    if (newIndex) index = *newIndex;
    if (color) strokePaint.color = *color;
    if (newAlpha) alpha = *newAlpha;
}
