/*
 * Builds an arrow as two pixel paths, one for the shaft and one for the heads, and paints them
 * with separate paints. prepareToPaint refreshes colour and width and calls lineTo, which picks a
 * builder by lineType; onDraw then only draws the stored paths. The builders share pixelEnds for
 * the end points, direction and head length. getBound measures the same stored paths, so it
 * describes the arrow as it was last built.
 */
#include "graphic/f_graphic_arrow_line.h"

#include <algorithm>
#include <cmath>

#include "graphic/shape_geometry.h"
#include "model/color_text.h"
#include "model/f_global_data_manager.h"
#include "parser/f_parser_utils.h"
#include "platform/wb_log.h"

namespace {
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kHalfAngle = 0.5235987755982988;  // pi / 6

// Steps back from the tip p against direction a: tip (100, 50), length 20 and a = 0 give (80, 50).
QPointF headCorner(QPointF p, double length, double a) {
    return p - length * QPointF(std::cos(a), std::sin(a));
}
}  // namespace

FGraphicArrowLine::FGraphicArrowLine() {
    linePaint.style = WbPaint::Style::Stroke;
    linePaint.strokeCap = Qt::RoundCap;
    linePaint.strokeJoin = Qt::RoundJoin;
    linePaint.isAntiAlias = true;
    linePaint.color = QColor(0, 0, 0);
    headPaint.style = WbPaint::Style::Fill;
    headPaint.strokeCap = Qt::RoundCap;
    // Matters for open heads, which are stroked: the miter keeps their tip sharp. A filled head
    // draws no joins.
    headPaint.strokeJoin = Qt::MiterJoin;
    headPaint.isAntiAlias = true;
    headPaint.color = QColor(0, 0, 0);
}

void FGraphicArrowLine::setStrokeSize(double size) {
    // The base is taken from a call only while none is set; the negated test also treats NaN as
    // unset. It stays unscaled, and prepareToPaint feeds it back in, so repeated paints do not
    // multiply the ratio again and again.
    if (!(baseStrokeSize > 0)) baseStrokeSize = size;
    const auto w = static_cast<float>(std::max(0.0, size * GlobalDataManager::instance().getSizeRadio()));
    linePaint.strokeWidth = w;
    headPaint.strokeWidth = w;
}

double FGraphicArrowLine::getStrokeSize() const { return linePaint.strokeWidth; }

void FGraphicArrowLine::setStrokeColor(const QColor& color) {
    linePaint.color = color;
    headPaint.color = color;
}

QColor FGraphicArrowLine::getStrokeColor() const { return linePaint.color; }

QRgb FGraphicArrowLine::getGraphicColor() const { return linePaint.color.rgba(); }

void FGraphicArrowLine::setGraphicColor(QRgb argb) { setStrokeColor(QColor::fromRgba(argb)); }

void FGraphicArrowLine::setPathPoint(int i, QPointF p) {
    if (i < 0 || i > 1) return;
    points[i] = p;
    transformedPoints[i] = p;
}

// Widths are compared exactly, so 3.5 matches no case and gets 2.
double FGraphicArrowLine::headFactor(double w) {
    if (w <= 2) return 3;
    if (w == 3) return 2.6;
    if (w == 4) return 2.3;
    if (w == 5) return 2.1;
    return 2;
}

double FGraphicArrowLine::headLength(double w) { return headFactor(w) * w * kSqrt3; }

FGraphicArrowLine::Ends FGraphicArrowLine::pixelEnds() const {
    const QSizeF s = canvasSize();
    Ends e;
    e.s = QPointF(points[0].x() * s.width(), points[0].y() * s.height());
    e.e = QPointF(points[1].x() * s.width(), points[1].y() * s.height());
    // When both ends coincide atan2(0, 0) gives 0, so the arrow points right and u is still a unit
    // vector.
    e.theta = std::atan2(e.e.y() - e.s.y(), e.e.x() - e.s.x());
    e.u = QPointF(std::cos(e.theta), std::sin(e.theta));
    e.len = headLength(linePaint.strokeWidth);
    return e;
}

void FGraphicArrowLine::makeSolidHeads() {
    // A head that was hollow before must be filled again.
    headPaint.style = WbPaint::Style::Fill;
}

void FGraphicArrowLine::setSolidSingleArrow() {
    const Ends p = pixelEnds();
    makeSolidHeads();
    linePath = QPainterPath();
    linePath.moveTo(p.s);
    // The shaft ends inside the head, since a thick stroke running to the tip would show beside
    // the point. At width 4 it stops 10.9 pixels before the tip, 2.9 past the back of the head, so
    // no gap opens between them.
    linePath.lineTo(p.e - (p.len - 5) * p.u);
    headPath = QPainterPath();
    headPath.setFillRule(Qt::WindingFill);
    headPath.moveTo(p.e);
    headPath.lineTo(headCorner(p.e, p.len, p.theta - kHalfAngle));
    headPath.lineTo(headCorner(p.e, p.len, p.theta + kHalfAngle));
    headPath.closeSubpath();
}

void FGraphicArrowLine::setSolidDoubleArrow() {
    const Ends p = pixelEnds();
    makeSolidHeads();
    linePath = QPainterPath();
    linePath.moveTo(p.s + (p.len - 5) * p.u);
    linePath.lineTo(p.e - (p.len - 5) * p.u);
    headPath = QPainterPath();
    // On a short arrow the two heads can overlap. Both triangles turn the same way, so the winding
    // rule fills the shared area, where the odd-even rule would leave a hole.
    headPath.setFillRule(Qt::WindingFill);
    headPath.moveTo(p.s);
    // The start head points away from the end, hence the added half turn. With theta = 0, start
    // (0, 0) and length 20 its corners are (17.3, -10) and (17.3, 10), on the shaft's side of the
    // tip.
    headPath.lineTo(headCorner(p.s, p.len, p.theta + M_PI - kHalfAngle));
    headPath.lineTo(headCorner(p.s, p.len, p.theta + M_PI + kHalfAngle));
    headPath.closeSubpath();
    headPath.moveTo(p.e);
    headPath.lineTo(headCorner(p.e, p.len, p.theta - kHalfAngle));
    headPath.lineTo(headCorner(p.e, p.len, p.theta + kHalfAngle));
    headPath.closeSubpath();
}

void FGraphicArrowLine::setHollowSingleArrow() {
    const Ends p = pixelEnds();
    linePath = QPainterPath();
    linePath.moveTo(p.s);
    // The shaft runs to the tip because an open head has no fill to cover a gap.
    linePath.lineTo(p.e);
    headPaint.style = WbPaint::Style::Stroke;
    headPaint.strokeWidth = static_cast<float>(getStrokeSize());
    headPath = QPainterPath();
    drawOpenArrow(p.s, p.e, headPath, p.len);
}

void FGraphicArrowLine::setHollowDoubleArrow() {
    const Ends p = pixelEnds();
    linePath = QPainterPath();
    linePath.moveTo(p.s);
    linePath.lineTo(p.e);
    headPath = QPainterPath();
    // The head goes on the second point, so the swapped arguments put this one at the start. Both
    // heads collect in the same path.
    drawOpenArrow(p.e, p.s, headPath, p.len);
    drawOpenArrow(p.s, p.e, headPath, p.len);
}

void FGraphicArrowLine::drawOpenArrow(QPointF from, QPointF to, QPainterPath& target, double length) {
    // Sets the pen for every open head, which is why the double arrow does not do it itself. The
    // path is appended to, so the caller starts with an empty one.
    headPaint.style = WbPaint::Style::Stroke;
    headPaint.strokeWidth = static_cast<float>(getStrokeSize());
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    target.moveTo(headCorner(to, length, a - kHalfAngle));
    // Corner, tip and corner form one line, so the pen joins the two strokes at the tip.
    target.lineTo(to);
    target.lineTo(headCorner(to, length, a + kHalfAngle));
}

void FGraphicArrowLine::lineTo() {
    switch (lineType) {
        case LineType::SOLID_SINGLE:
            setSolidSingleArrow();
            break;
        case LineType::SOLID_DOUBLE:
            setSolidDoubleArrow();
            break;
        case LineType::HOLLOW_SINGLE:
            setHollowSingleArrow();
            break;
        case LineType::HOLLOW_DOUBLE:
            setHollowDoubleArrow();
            break;
        // LineType::LINE, the initial value, ends up here too. Nothing is rebuilt, so both paths
        // stay as the last builder left them.
        default:
            WbLog::log("错误的箭头类型!!");
            break;
    }
}

// In pixels. At width 4 a single arrow needs 15.9 + 12 = 27.9 and a double one 3 x 15.9 = 47.8,
// which leaves one head length of shaft between its heads.
double FGraphicArrowLine::getMinimumDrawableLength() const {
    const double w = linePaint.strokeWidth;
    const double l = headLength(w);
    switch (lineType) {
        case LineType::SOLID_SINGLE:
        case LineType::HOLLOW_SINGLE:
            return l + 3 * w;
        case LineType::SOLID_DOUBLE:
        case LineType::HOLLOW_DOUBLE:
            return 3 * l;
        default:
            return 20;
    }
}

void FGraphicArrowLine::prepareToPaint() {
    // The order counts: the head copies its colour after the alpha is set, and the width must be
    // current before lineTo, because the head length is computed from it.
    linePaint.color.setAlpha(paintAlpha());
    headPaint.color = linePaint.color;
    setStrokeSize(baseStrokeSize);
    lineTo();
}

void FGraphicArrowLine::onDraw(QPainter& canvas) {
    if (!visible) return;
    linePaint.drawPath(canvas, linePath);
    headPaint.drawPath(canvas, headPath);
}

DirtyRect FGraphicArrowLine::getBound() const {
    const QRectF line = linePath.boundingRect();
    const QRectF head = headPath.boundingRect();
    const double width = linePaint.strokeWidth;
    QRectF b1 = line;
    QRectF b2 = head;
    double w = width;
    if (transformMatrix) {
        b1 = ShapeGeometry::mappedBox(*transformMatrix, b1);
        b2 = ShapeGeometry::mappedBox(*transformMatrix, b2);
        // Stroke widths scale with the matrix as well: width 4 under a scale of 2 becomes 8, so
        // the joined boxes below grow by 16 pixels.
        w = mapRadius(*transformMatrix, w);
    }
    // The shaft's round caps reach half a width, an open head's 60 degree tip one width, a filled
    // head nothing; a thin or scaled down arrow needs the antialiasing around them as well.
    const glm::dmat4* m = transformMatrix.get();
    const DirtyRect heads =
        headPaint.style == WbPaint::Style::Stroke
            ? ShapeGeometry::strokedBox(head, headPaint.strokeWidth, headPaint.strokeWidth, m)
            : ShapeGeometry::filledBox(head, m);
    // The generous margin is united with the exact stroke boxes, so the result covers whichever
    // reaches further.
    return ShapeGeometry::grown(ShapeGeometry::unite(b1, b2), 2 * w)
        .united(ShapeGeometry::strokedBox(line, width / 2, width, m))
        .united(heads);
}

FGraphicPtr FGraphicArrowLine::clone() const {
    auto c = std::make_shared<FGraphicArrowLine>();
    c->gid = makeCloneGid();
    c->lineType = lineType;
    copySegmentInto(*c);
    c->setStrokeColor(getStrokeColor());
    // Takes the unscaled base. getStrokeSize() is already in drawer pixels, so with a ratio of 0.5
    // a base of 4 would shrink to 1 instead of 2. It also has to precede lineTo, which sizes the
    // head by this width.
    c->setStrokeSize(baseStrokeSize);
    c->transformEnd();
    c->lineTo();
    return c;
}

ordered_json FGraphicArrowLine::getProps() const {
    ordered_json m = FGraphic::getProps();
    m["color"] = ColorText::toGraphicText(linePaint.color).toStdString();
    m["alpha"] = alpha;
    m["lineType"] = static_cast<int>(lineType);
    return m;
}

void FGraphicArrowLine::modify(const ordered_json& props) {
    // Every key is read before any is applied, so a bad value throws and changes nothing.
    const auto newIndex = readIndexProp(props);
    if (!props.is_object()) return;
    const auto color = colorFromProps(props);
    std::optional<LineType> newType;
    if (auto it = props.find("lineType"); it != props.end()) newType = LineTypes::fromObject(*it);
    const auto newAlpha = alphaFromProps(props);
    if (newIndex) index = *newIndex;
    if (color) {
        linePaint.color = *color;
        headPaint.color = *color;
    }
    // Only the fields change here; the paths and the painted alpha follow at the next
    // prepareToPaint.
    if (newType) lineType = *newType;
    if (newAlpha) alpha = *newAlpha;
}
