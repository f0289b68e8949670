#include "graphic/pen/stroke_outliner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/coverage_raster.h"

namespace {

struct Scratch {
    std::vector<QPointF> line, left, right;
};
// Reused by every stroke painted on the thread (bands paint on several).
Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

double dot(QPointF a, QPointF b) { return a.x() * b.x() + a.y() * b.y(); }
double cross(QPointF a, QPointF b) { return a.x() * b.y() - a.y() * b.x(); }
QPointF normalOf(QPointF d) { return {-d.y(), d.x()}; }
QPointF rotated(QPointF v, double c, double s) { return {v.x() * c - v.y() * s, v.x() * s + v.y() * c}; }

QPointF cubicAt(QPointF p0, QPointF c1, QPointF c2, QPointF p3, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x() + b * c1.x() + c * c2.x() + d * p3.x(),
            a * p0.y() + b * c1.y() + c * c2.y() + d * p3.y()};
}

}  // namespace

double StrokeOutliner::scaleOf(const QTransform& t) {
    const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
    const double s = a * a + b * b + c * c + d * d;
    const double det = a * d - b * c;
    return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * det * det))) / 2);
}

int StrokeOutliner::cubicPieces(QPointF p0, QPointF c1, QPointF c2, QPointF p3, double tol) {
    // The polyline through n + 1 evenly spaced points deviates at most 3/4 max|second difference| / n^2,
    // so n is the least with n^4 >= (3/4 max|second difference| / tol)^2: counted up, as n is small
    // for a stroke's curves and two square roots per curve cost more than the count.
    const QPointF a = p0 - 2 * c1 + c2, b = c1 - 2 * c2 + p3;
    const double m2 = std::max(dot(a, a), dot(b, b));
    if (!(m2 > 0) || !(tol > 0)) return 1;
    const double q = 0.5625 * m2 / (tol * tol);
    if (!(q < 256.0 * 256.0 * 256.0 * 256.0)) return 256;
    int n = 1;
    while (double(n) * n * n * n < q) ++n;
    return n;
}

StrokeOutliner::StrokeOutliner(CoverageRaster& r, const QTransform& t, double width, double tol)
    : raster(r),
      toDevice(t),
      radius(std::max(0.0, width) / 2),
      tolerance(tol),
      line(scratch().line),
      left(scratch().left),
      right(scratch().right) {
    const double scale = std::max(scaleOf(t), 1e-12);
    deviceRadius = radius * scale;
    userTolerance = tol / scale;
    arcStep = deviceRadius > tol ? 2 * std::acos(1 - tol / deviceRadius) : std::numbers::pi;
    capPieces = static_cast<int>(std::clamp(std::ceil(std::numbers::pi / arcStep), 1.0, 256.0));
    capCos = std::cos(std::numbers::pi / capPieces);
    capSin = std::sin(std::numbers::pi / capPieces);
    line.clear();
}

void StrokeOutliner::add(QPointF p) {
    // A piece shorter than this has no direction to offset.
    if (!line.empty()) {
        const QPointF d = p - line.back();
        if (dot(d, d) <= 1e-18) return;
    }
    line.push_back(p);
}

void StrokeOutliner::moveTo(QPointF p) {
    endSubpath();
    add(p);
}

void StrokeOutliner::lineTo(QPointF p) {
    if (line.empty()) return moveTo(p);
    add(p);
}

void StrokeOutliner::cubicTo(QPointF c1, QPointF c2, QPointF p) {
    if (line.empty()) return moveTo(p);
    const QPointF p0 = line.back();
    const int n = cubicPieces(p0, c1, c2, p, userTolerance);
    for (int k = 1; k < n; ++k) add(cubicAt(p0, c1, c2, p, double(k) / n));
    add(p);
}

void StrokeOutliner::endSubpath() {
    if (line.empty()) return;
    if (line.size() == 1) {
        paintDot(line.front());
    } else {
        outline();
    }
    line.clear();
}

void StrokeOutliner::startAt(QPointF p) {
    const QPointF d = toDevice.map(p);
    raster.moveTo(d.x(), d.y());
}

void StrokeOutliner::edgeTo(QPointF p) {
    const QPointF d = toDevice.map(p);
    raster.lineTo(d.x(), d.y());
}

void StrokeOutliner::paintDot(QPointF c) {
    if (!(radius > 0)) return;
    QPointF v(radius, 0);
    startAt(c + v);
    for (int k = 1; k < 2 * capPieces; ++k) {
        v = rotated(v, capCos, capSin);
        edgeTo(c + v);
    }
    raster.closeContour();
}

void StrokeOutliner::arc(std::vector<QPointF>& side, QPointF centre, QPointF from, double angle,
                         double turn) {
    const int n = std::max(1, static_cast<int>(std::ceil(angle / arcStep)));
    const double step = turn * angle / n;
    const double c = std::cos(step), s = std::sin(step);
    QPointF v = from;
    side.push_back(centre + radius * v);
    for (int k = 1; k <= n; ++k) {
        v = rotated(v, c, s);
        side.push_back(centre + radius * v);
    }
}

void StrokeOutliner::join(QPointF p, QPointF d0, QPointF d1, double l0, double l1) {
    const QPointF n0 = normalOf(d0), n1 = normalOf(d1);
    const double cr = cross(d0, d1), dt = dot(d0, d1);
    // The side the turn goes to is inside: +1 the left side (along the normal), -1 the right.
    const double inner = cr > 0 ? 1.0 : -1.0;
    std::vector<QPointF>& in = cr > 0 ? left : right;
    std::vector<QPointF>& out = cr > 0 ? right : left;
    const double sum = 1 + dt;  // 2 cos^2 of half the turn
    if (sum > 1e-9) {
        const QPointF miter = (n0 + n1) / sum;
        // Inside, the two offset lines cross at the miter point; it lies on both pieces when the
        // turn is small against their lengths (half of each, leaving the other half to the next join).
        if (radius * std::abs(cr) / sum <= 0.5 * std::min(l0, l1)) {
            in.push_back(p + inner * radius * miter);
        } else {
            in.push_back(p + inner * radius * n0);
            in.push_back(p);
            in.push_back(p + inner * radius * n1);
        }
        // Outside, the miter point is within the tolerance of the round join for small turns.
        if (dt > 0 && deviceRadius * (std::sqrt(2 / sum) - 1) <= tolerance) {
            out.push_back(p - inner * radius * miter);
            return;
        }
    } else {
        in.push_back(p + inner * radius * n0);
        in.push_back(p);
        in.push_back(p + inner * radius * n1);
    }
    // A round join: the arc from one piece's offset to the other's, turning with the stroke.
    arc(out, p, -inner * n0, std::atan2(std::abs(cr), dt), cr > 0 ? 1.0 : -1.0);
}

void StrokeOutliner::outline() {
    const std::size_t n = line.size();
    left.clear();
    right.clear();
    QPointF d0 = line[1] - line[0];
    double l0 = std::sqrt(dot(d0, d0));
    d0 /= l0;
    const QPointF firstDirection = d0;
    left.push_back(line[0] + radius * normalOf(d0));
    right.push_back(line[0] - radius * normalOf(d0));
    for (std::size_t i = 1; i + 1 < n; ++i) {
        QPointF d1 = line[i + 1] - line[i];
        const double l1 = std::sqrt(dot(d1, d1));
        d1 /= l1;
        join(line[i], d0, d1, l0, l1);
        d0 = d1;
        l0 = l1;
    }
    const QPointF endPoint = line[n - 1];
    const QPointF nEnd = normalOf(d0);
    left.push_back(endPoint + radius * nEnd);
    right.push_back(endPoint - radius * nEnd);

    // Left side forwards, the end cap, the right side backwards, the start cap.
    startAt(left.front());
    for (std::size_t k = 1; k < left.size(); ++k) edgeTo(left[k]);
    QPointF v = nEnd;
    for (int k = 1; k < capPieces; ++k) {
        // From the left offset round the front of the end to the right one.
        v = rotated(v, capCos, -capSin);
        edgeTo(endPoint + radius * v);
    }
    for (std::size_t k = right.size(); k-- > 0;) edgeTo(right[k]);
    v = -normalOf(firstDirection);
    for (int k = 1; k < capPieces; ++k) {
        v = rotated(v, capCos, -capSin);
        edgeTo(line[0] + radius * v);
    }
    raster.closeContour();
}

void StrokeOutliner::fillPath(CoverageRaster& raster, const QTransform& toDevice, const QPainterPath& path,
                              double tolerance) {
    const double userTolerance = tolerance / std::max(scaleOf(toDevice), 1e-12);
    const int count = path.elementCount();
    QPointF last;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p(e.x, e.y);
        if (e.isMoveTo()) {
            const QPointF d = toDevice.map(p);
            raster.moveTo(d.x(), d.y());
        } else if (e.isLineTo()) {
            const QPointF d = toDevice.map(p);
            raster.lineTo(d.x(), d.y());
        } else if (e.isCurveTo() && i + 2 < count) {
            const QPainterPath::Element e2 = path.elementAt(i + 1), e3 = path.elementAt(i + 2);
            const QPointF c2(e2.x, e2.y), end(e3.x, e3.y);
            const int n = cubicPieces(last, p, c2, end, userTolerance);
            for (int k = 1; k <= n; ++k) {
                const QPointF d = toDevice.map(k == n ? end : cubicAt(last, p, c2, end, double(k) / n));
                raster.lineTo(d.x(), d.y());
            }
            i += 2;
            last = end;
            continue;
        }
        last = p;
    }
    raster.closeContour();
}
