/*
 * Keeps the two end points of a segment, stored as fractions of the canvas size, ready for hit
 * tests, and reads opacity and colour from property maps. transformEnd derives `transformedPoints`
 * from `points`, and the hit tests and getLineLength read only the derived pair, so it has to run
 * after a change of end points or matrix. The property readers return no value for an absent key,
 * which lets a caller tell it from a given one.
 */
#include "graphic/segment_graphic.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "graphic/shape_geometry.h"
#include "model/f_global_data_manager.h"
#include "model/math_utils.h"
#include "parser/f_parser_utils.h"

void SegmentGraphic::transformEnd() {
    if (!transformMatrix) return;
    const QSizeF s = canvasSize();
    // Without a positive size the division below has no meaning, so the earlier transformed ends
    // stay.
    if (s.width() <= 0 || s.height() <= 0) return;
    for (size_t i = 0; i < 2; ++i) {
        const QPointF q = ShapeGeometry::mapPoint(
            *transformMatrix, QPointF(points[i].x() * s.width(), points[i].y() * s.height()));
        transformedPoints[i] = QPointF(q.x() / s.width(), q.y() / s.height());
    }
}

std::array<QPointF, 2> SegmentGraphic::transformedPixelPoints() const {
    const QSizeF s = canvasSize();
    return {QPointF(transformedPoints[0].x() * s.width(), transformedPoints[0].y() * s.height()),
            QPointF(transformedPoints[1].x() * s.width(), transformedPoints[1].y() * s.height())};
}

bool SegmentGraphic::intersect(QPointF a, QPointF b) const {
    const auto p = transformedPixelPoints();
    return MathUtils::_intersect3(a, b, p[0], p[1]);
}

bool SegmentGraphic::intersectPath(const QPainterPath& lasso) const {
    const auto p = transformedPixelPoints();
    return lasso.contains(p[0]) || lasso.contains(p[1]);
}

bool SegmentGraphic::isTouchRectIntersectWithLine(const QRectF& rect) const {
    const auto p = transformedPixelPoints();
    // A segment wholly inside the rectangle crosses no edge, so the end points are tested first;
    // the edge loop then finds segments that pass through.
    if (ShapeGeometry::insideHalfOpen(rect, p[0]) || ShapeGeometry::insideHalfOpen(rect, p[1])) return true;
    for (const auto& edge : ShapeGeometry::rectEdges(rect)) {
        if (_intersectsWithEdge(p[0], p[1], edge[0], edge[1])) return true;
    }
    return false;
}

bool SegmentGraphic::_intersectsWithEdge(QPointF p1, QPointF p2, QPointF q1, QPointF q2) {
    const auto cross = [](QPointF a, QPointF b) { return a.x() * b.y() - a.y() * b.x(); };
    const QPointF r = p2 - p1;
    const QPointF s = q2 - q1;
    const double d = cross(r, s);
    if (d == 0) return false;
    // Solves p1 + t*r = q1 + u*s; crossing with `s` removes u, crossing with `r` removes t. For
    // (0,0)-(10,0) against (4,-2)-(4,6), d is 80, t = 32/80 = 0.4 and u = 20/80 = 0.25, so they
    // cross.
    const double t = cross(q1 - p1, s) / d;
    const double u = cross(q1 - p1, r) / d;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

double SegmentGraphic::getLineLength() const {
    const auto& g = GlobalDataManager::instance();
    // Each axis is scaled before the root because width and height may differ: on a 1000 by 500
    // drawer, a span of (0.3, 0.8) is 300 by 400 pixels, so 500 long.
    const double dx = (transformedPoints[1].x() - transformedPoints[0].x()) * g.drawerWidth;
    const double dy = (transformedPoints[1].y() - transformedPoints[0].y()) * g.drawerHeight;
    return std::sqrt(dx * dx + dy * dy);
}

int SegmentGraphic::alphaFromValue(const ordered_json& v) {
    long long a = 255;
    if (v.is_number_integer()) {
        a = v.get<long long>();
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // Bounded before the cast, since converting a double outside the integer's range is
        // undefined; 127.9 becomes 127.
        a = std::isfinite(d) ? static_cast<long long>(std::clamp(d, -1e9, 1e9)) : 255;
    } else if (v.is_string()) {
        bool ok = false;
        a = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        if (!ok) throw std::invalid_argument("Invalid alpha text: " + v.get<std::string>());
    }
    return static_cast<int>(std::clamp<long long>(a, 0, 255));
}

std::optional<int> SegmentGraphic::alphaFromProps(const ordered_json& props) {
    const auto it = props.find("alpha");
    if (it == props.end()) return std::nullopt;
    return alphaFromValue(*it);
}

std::optional<QColor> SegmentGraphic::colorFromProps(const ordered_json& props) {
    const auto it = props.find("color");
    if (it == props.end() || !it->is_string()) return std::nullopt;
    return ParserUtils::hexStringToColor(it->get<QString>());
}

void SegmentGraphic::copySegmentInto(SegmentGraphic& target) const {
    target.points = points;
    // Takes the untransformed ends, so the target's hit tests ignore the matrix until transformEnd
    // runs on it.
    target.transformedPoints = points;
    target.alpha = alpha;
    target.setCanvasSize(curWidth, curHeight);
    target.setTransformMatrix(transformMatrix);
    target.setRelativeMatrix(relativeMatrix);
}
