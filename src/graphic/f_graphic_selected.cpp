/*
 * Lays out, hit-tests and paints the selection frame with its eight handles and rotation knob.
 * Three arrays hold the same five points (top left, top right, bottom right, bottom left, knob):
 * framePoints serves the handle tests, layoutFramePoints keeps the place at rest, and
 * transformedFramePoints is painted. setSelectedRect fills all three; after that transformPoint
 * moves the first, and transformEnd derives the third from the second and the matrix.
 */
#include "graphic/f_graphic_selected.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "graphic/f_graphic_type.h"
#include "model/f_global_data_manager.h"
#include "platform/dashed_path.h"

double FGraphicSelected::circleLength = 30;

namespace {
constexpr QRgb kFrameColor = 0xFFE62222;
constexpr double kKnobScreenOffset = 15;

// Points lie as x, y pairs: index 1 reads a[2] and a[3].
QPointF pointAt(const FGraphicSelected::FrameArray& a, int i) { return {a[2 * i], a[2 * i + 1]}; }
QPointF mid(const QPointF& a, const QPointF& b) { return (a + b) / 2.0; }

// Open square around a handle centre: a point on its border misses.
bool inSquare(const QPointF& p, double hx, double hy, double half) {
    return hx - half < p.x() && p.x() < hx + half && hy - half < p.y() && p.y() < hy + half;
}
}  // namespace

FGraphicSelected::FGraphicSelected() {
    framePaint = WbPaint::stroke(QColor::fromRgba(kFrameColor), 1.5, Qt::FlatCap, Qt::MiterJoin);
    bitmapPaint.highFilterQuality = true;
    handlePaint = WbPaint::fill(QColor::fromRgba(kFrameColor));
    handlePaint.strokeWidth = 6;
    dashedFramePath.setFillRule(Qt::WindingFill);
    frameAreaPath.setFillRule(Qt::WindingFill);
}

int FGraphicSelected::getType() const { return FGraphicType::typeSelected; }

void FGraphicSelected::setCircleRadius() { circleRadius = 5; }

void FGraphicSelected::setSelectedRect(const DirtyRect& rect) {
    double left = rect.left;
    const double top = rect.top;
    const double right = rect.right;
    const double bottom = rect.bottom;
    // Only the width has a minimum; the right edge stays put.
    if (right - left < 10) left = right - 10;
    // The last pair is a placeholder: only the first eight numbers are copied, and the knob is
    // worked out from the corners just below. With the minimum width, a rectangle from x = 100 to
    // 104 is laid out from 94 to 104.
    const FrameArray corners{left, top, right, top, right, bottom, left, bottom, 0, 0};
    for (FrameArray* a : {&framePoints, &layoutFramePoints, &transformedFramePoints}) {
        std::copy(corners.begin(), corners.begin() + 8, a->begin());
    }
    // Fills the knob in framePoints only, so it must run before the two lines that copy it to the
    // other arrays.
    calculateRotationHandlePosition();
    transformedFramePoints[8] = layoutFramePoints[8] = framePoints[8];
    transformedFramePoints[9] = layoutFramePoints[9] = framePoints[9];
    rebuildPath(dashedFramePath, framePoints);
    rebuildPath(frameAreaPath, framePoints);
    // An identity rather than no matrix: transformEnd does nothing while none is set.
    transformMatrix = glm::dmat4(1.0);
}

void FGraphicSelected::setRotationHandleBitmap(const QImage& bitmap, int size) {
    rotationHandleBitmap = bitmap;
    rotationHandleSize = size;
}

bool FGraphicSelected::hasKnobPicture() const { return !rotationHandleBitmap.isNull() && rotationHandleSize > 0; }

// Returns -1 for a miss, 0 for the inside of the frame, 5 to 12 for a handle and 16 for the knob.
int FGraphicSelected::checkTransformState(const QPointF& p) const {
    if (selectType == SelectType::noPoint) {
        const QRectF b = frameAreaPath.boundingRect();
        // Without handles only the upright bounding box counts; its left and top edges are inside,
        // its right and bottom edges outside.
        const bool inside = b.left() <= p.x() && p.x() < b.right() && b.top() <= p.y() && p.y() < b.bottom();
        return inside ? 0 : -1;
    }
    // With the radius of 5 that setCircleRadius gives, this is 10: a handle at x = 100 answers
    // between 90 and 110, both ends excluded.
    const double t = circleRadius + 5;
    const QPointF tl = pointAt(framePoints, 0), tr = pointAt(framePoints, 1), br = pointAt(framePoints, 2),
                  bl = pointAt(framePoints, 3);
    struct Handle {
        QPointF c;
        int code;
    };
    const Handle handles[] = {{tl, 5},           {bl, 9},           {tr, 6},           {br, 10},
                              {mid(tl, tr), 7},  {mid(tr, br), 8},  {mid(br, bl), 11}, {mid(bl, tl), 12}};
    // The first match wins, so on a small frame with overlapping squares a corner beats an edge
    // midpoint, and top left beats the other corners.
    for (const Handle& h : handles) {
        if (inSquare(p, h.c.x(), h.c.y(), t)) return h.code;
    }
    // The target grows with the picture: a size of 48 gives a half side of 24. The knob in
    // framePoints lacks the screen offset that painting adds, so it is subtracted in the test
    // below.
    const double k = std::max(t, hasKnobPicture() ? rotationHandleSize / 2.0 : 0.0);
    if (inSquare(p, framePoints[8], framePoints[9] - kKnobScreenOffset, k)) return 16;
    if (frameAreaPath.contains(p)) return 0;
    return -1;
}

std::optional<QPointF> FGraphicSelected::getCornerPoint(int i) const {
    const QPointF tl = pointAt(framePoints, 0), tr = pointAt(framePoints, 1), br = pointAt(framePoints, 2),
                  bl = pointAt(framePoints, 3);
    // Runs clockwise from the top left, corners on even numbers and edge midpoints on odd ones; 8
    // is the centre, taken as the middle of a diagonal so that it holds for a rotated frame too.
    switch (i) {
        case 0: return tl;
        case 1: return mid(tl, tr);
        case 2: return tr;
        case 3: return mid(tr, br);
        case 4: return br;
        case 5: return mid(br, bl);
        case 6: return bl;
        case 7: return mid(bl, tl);
        case 8: return mid(tl, br);
        default: return std::nullopt;
    }
}

double FGraphicSelected::getWidth() const {
    const auto a = getCornerPoint(0), b = getCornerPoint(2);
    if (!a || !b) return 0;
    // Measured along the top edge, so a rotated frame reports its own width, not that of its
    // bounding box: corners at (0, 0) and (30, 40) give 50.
    return std::hypot(b->x() - a->x(), b->y() - a->y());
}

double FGraphicSelected::getHeight() const {
    const auto a = getCornerPoint(0), b = getCornerPoint(6);
    if (!a || !b) return 0;
    return std::hypot(b->x() - a->x(), b->y() - a->y());
}

void FGraphicSelected::beginRotate() { isRotating = true; }
void FGraphicSelected::endRotate() { isRotating = false; }

void FGraphicSelected::clearMatrix() {
    // Only matrices that are set are reset; an unset one stays unset, which transformEnd relies on
    // to return early.
    if (relativeMatrix) relativeMatrix = glm::dmat4(1.0);
    if (transformMatrix) transformMatrix = glm::dmat4(1.0);
}

void FGraphicSelected::transformEnd() {
    if (!transformMatrix) return;
    // Starts again from the layout, so the matrix must hold the whole change since then, and
    // repeated calls do not add up.
    transformedFramePoints = layoutFramePoints;
    calculateRotationHandlePosition();
    mapPoints(transformedFramePoints, *transformMatrix);
    updateTransformedRotationHandle();
}

void FGraphicSelected::transformPoint(const glm::dmat4& matrix) {
    // Maps in place, so calls add up: each matrix must hold only the step since the previous call.
    mapPoints(framePoints, matrix);
    calculateRotationHandlePosition();
    rebuildPath(frameAreaPath, framePoints);
}

void FGraphicSelected::mapPoints(FrameArray& points, const glm::dmat4& m) {
    for (int i = 0; i < 5; ++i) {
        const double x = points[2 * i], y = points[2 * i + 1];
        // glm indexes columns first, so m[3] holds the translation; depth and perspective are
        // ignored. A shift of (10, 0) takes (5, 5) to (15, 5).
        points[2 * i] = m[0][0] * x + m[1][0] * y + m[3][0];
        points[2 * i + 1] = m[0][1] * x + m[1][1] * y + m[3][1];
    }
}

// The knob sits on the top edge's midpoint, moved along the frame's own "up" (TL - BL).
void FGraphicSelected::knobOf(FrameArray& a) {
    double vx = a[0] - a[6];
    double vy = a[1] - a[7];
    const double len = std::hypot(vx, vy);
    // A frame without height has no "up", and the knob stays on the midpoint. Otherwise a
    // circleLength of 30 moves it 22 pixels: above a level top edge centred at (50, 100) it lands
    // at (50, 78).
    if (len != 0) {
        const double scale = (circleLength - 8) / len;
        vx *= scale;
        vy *= scale;
    }
    a[8] = (a[0] + a[2]) / 2 + vx;
    a[9] = (a[1] + a[3]) / 2 + vy;
}

void FGraphicSelected::calculateRotationHandlePosition() { knobOf(framePoints); }

void FGraphicSelected::updateTransformedRotationHandle() {
    knobOf(transformedFramePoints);
    // Straight up on the screen whatever the rotation. The knob is recomputed from the corners
    // first, so repeated paints do not push it further by 15 each time.
    transformedFramePoints[9] -= kKnobScreenOffset;
}

void FGraphicSelected::rebuildPath(QPainterPath& path, const FrameArray& a) {
    path.clear();
    path.setFillRule(Qt::WindingFill);
    path.moveTo(a[0], a[1]);
    path.lineTo(a[2], a[3]);
    path.lineTo(a[4], a[5]);
    path.lineTo(a[6], a[7]);
    path.closeSubpath();
}

void FGraphicSelected::draw(QPainter& canvas) {
    if (!visible || isRotating) return;
    onDraw(canvas);
    onEndDraw(canvas);
}

void FGraphicSelected::onDraw(QPainter& canvas) {
    setdashedRect();
    _drawDashedPath(canvas, dashedFramePath, framePaint);
}

void FGraphicSelected::onEndDraw(QPainter& canvas) {
    if (selectType == SelectType::noPoint) return;
    drawCornerCircles(canvas);
    drawEdgeMidpointCircles(canvas);
    drawRotationHandle(canvas);
}

void FGraphicSelected::setdashedRect() {
    rebuildPath(dashedFramePath, transformedFramePoints);
    // A paint also moves the area used for inside hits to the transformed corners, while the
    // handle tests go on reading framePoints.
    rebuildPath(frameAreaPath, transformedFramePoints);
}

void FGraphicSelected::_drawDashedPath(QPainter& canvas, const QPainterPath& path, const WbPaint& paint) const {
    const double r = GlobalDataManager::instance().getSizeRadio();
    // The cutter gives nothing for non-positive lengths, so a zero ratio cannot spin.
    const QPainterPath dashes = DashedPath::dashPath(path, 10 * r, 5 * r);
    if (!dashes.isEmpty()) paint.drawPath(canvas, dashes);
}

void FGraphicSelected::drawHandle(QPainter& canvas, const WbPaint& paint, double x, double y) const {
    paint.drawRect(canvas, QRectF(x - 8, y - 8, 16, 16));
}

void FGraphicSelected::drawCornerCircles(QPainter& canvas) {
    const auto& a = transformedFramePoints;
    drawHandle(canvas, handlePaint, a[0], a[1]);
    drawHandle(canvas, handlePaint, a[2], a[3]);
    drawHandle(canvas, handlePaint, a[6], a[7]);
    drawHandle(canvas, handlePaint, a[4], a[5]);
}

void FGraphicSelected::drawEdgeMidpointCircles(QPainter& canvas) {
    const auto& a = transformedFramePoints;
    const QPointF tl = pointAt(a, 0), tr = pointAt(a, 1), br = pointAt(a, 2), bl = pointAt(a, 3);
    for (const QPointF& m : {mid(tl, tr), mid(tr, br), mid(br, bl), mid(bl, tl)}) {
        drawHandle(canvas, handlePaint, m.x(), m.y());
    }
}

void FGraphicSelected::drawRotationHandle(QPainter& canvas) {
    // Must come before the position is read: the knob left by setSelectedRect does not have its
    // screen offset yet.
    updateTransformedRotationHandle();
    const QPointF knob(transformedFramePoints[8], transformedFramePoints[9]);
    if (hasKnobPicture()) {
        const double size = rotationHandleSize;
        WbPaint::fill(Qt::white).drawCircle(canvas, knob, size * 0.6);
        bitmapPaint.drawImage(canvas, QRectF(knob.x() - size / 2, knob.y() - size / 2, size, size),
                              rotationHandleBitmap);
    } else {
        handlePaint.drawCircle(canvas, knob, 8.0);
    }
}

DirtyRect FGraphicSelected::layoutBound() const {
    double minX = 10000, minY = 10000, maxX = -1, maxY = -1;
    for (int i = 0; i < 5; ++i) {
        minX = std::min(minX, transformedFramePoints[2 * i]);
        maxX = std::max(maxX, transformedFramePoints[2 * i]);
        minY = std::min(minY, transformedFramePoints[2 * i + 1]);
        maxY = std::max(maxY, transformedFramePoints[2 * i + 1]);
    }
    const double g = handleMargin();
    return DirtyRect(minX - g, minY - g, maxX + g, maxY + g);
}

DirtyRect FGraphicSelected::getBound() const {
    // A frame just laid out holds its knob without the screen offset the next paint gives it.
    FrameArray painted = transformedFramePoints;
    knobOf(painted);
    painted[9] -= kKnobScreenOffset;
    const double g = handleMargin();
    return layoutBound().united(DirtyRect(painted[8] - g, painted[9] - g, painted[8] + g, painted[9] + g));
}

double FGraphicSelected::handleMargin() const {
    // With a picture the margin covers the white disc and 15 more: a size of 48 gives 28.8 + 15 =
    // 43.8. Without one, 8 covers half a handle square and the plain knob's radius, unless
    // circleRadius is larger.
    return std::max(circleRadius, hasKnobPicture() ? rotationHandleSize * 0.6 + 15 : 8.0);
}
