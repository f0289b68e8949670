#include "graphic/f_graphic_trace.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "graphic/pen/fountain_pen_with_speed.h"
#include "graphic/pen/normal_bezier_pen.h"
#include "graphic/pen/stroke_outliner.h"
#include "graphic/shape_geometry.h"
#include "model/color_text.h"
#include "model/f_global_data_manager.h"
#include "model/utils.h"
#include "parser/f_parser_utils.h"
#include "platform/coverage_raster.h"

FGraphicTrace::FGraphicTrace() {
    setPen(PenType::NORMALPEN);
    basePenSize = -1;  // no size chosen yet (setPen passed the new pen's 0)
}

FGraphicTrace::~FGraphicTrace() = default;

void FGraphicTrace::setPen(PenType kind) {
    bezier = kind == PenType::NORMALPEN;
    // A new kind starts a new live pen.
    pen.reset();
    boxCache.count = -1;
    setPenSize(0.0);  // the width of a new pen
}

Pen& FGraphicTrace::livePen() {
    if (!pen) {
        if (bezier) {
            pen = std::make_unique<NormalBezierPen>();
        } else {
            pen = std::make_unique<FountainPenWithSpeed>();
        }
        pen->setCanvasSize(curWidth, curHeight);
        pen->penWidth = livePenWidth;
    }
    return *pen;
}

WbPaint FGraphicTrace::paint() const {
    WbPaint p;
    p.color = penColor;
    p.isAntiAlias = true;
    p.strokeJoin = Qt::RoundJoin;
    if (bezier) {
        p.style = WbPaint::Style::Stroke;
        p.strokeCap = Qt::RoundCap;
        p.strokeWidth = static_cast<float>(std::max(0.0, paintWidth()));
    } else {
        p.style = WbPaint::Style::Fill;
        p.strokeWidth = 1.0F;
    }
    return p;
}

void FGraphicTrace::setPenSize(double size) {
    if (!(basePenSize > 0)) basePenSize = size;
    livePenWidth = size * GlobalDataManager::instance().getSizeRadio();
    if (pen) pen->penWidth = livePenWidth;
}

void FGraphicTrace::setPenColor(const QColor& color) { penColor = color; }

QColor FGraphicTrace::getPenColor() const { return penColor; }

void FGraphicTrace::setCanvasSize(int width, int height) {
    FGraphic::setCanvasSize(width, height);
    if (pen) pen->setCanvasSize(width, height);
}

void FGraphicTrace::addPoint(const PenPoint& p) { points.append(p); }

DirtyRect FGraphicTrace::moveTo(const PenPoint& p) { return livePen().moveTo(p); }

void FGraphicTrace::end(const std::optional<PenPoint>&) {
    // The live pen only gave the areas to repaint while the stroke was drawn; the finished stroke
    // is painted and bounded from its points, the pointer-up point included (the action stores it).
    pen.reset();
    points.squeeze();
}

namespace {
// Union that keeps zero-size boxes (a one-point stroke is a dot); QRectF::united drops them.
QRectF unite(const std::optional<QRectF>& a, const QRectF& b) {
    if (!a) return b;
    return QRectF(QPointF(std::min(a->left(), b.left()), std::min(a->top(), b.top())),
                  QPointF(std::max(a->right(), b.right()), std::max(a->bottom(), b.bottom())));
}
}  // namespace

void FGraphicTrace::setPointList(const PenPointList& list) {
    // The list may be `points` itself.
    PenPointList copy = list;
    points = std::move(copy);
    points.squeeze();
    // A paint and a bound replay the points themselves, so a stroke handed over whole keeps no pen
    // (a replayed history holds thousands of them).
    pen.reset();
    boxCache.count = -1;
}

double FGraphicTrace::paintWidth() const {
    return basePenSize * GlobalDataManager::instance().getSizeRadio();
}

namespace {
// Whether two boxes meet; zero-size boxes count (QRectF::intersects drops them).
bool meets(const QRectF& a, const QRectF& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}
QRectF boxOf(QPointF a, QPointF b, QPointF c) {
    return QRectF(QPointF(std::min({a.x(), b.x(), c.x()}), std::min({a.y(), b.y(), c.y()})),
                  QPointF(std::max({a.x(), b.x(), c.x()}), std::max({a.y(), b.y(), c.y()})));
}
QRectF boxOf(QPointF a, QPointF b) { return boxOf(a, b, b); }
}  // namespace

template <class Sink>
void FGraphicTrace::replayBezierSegments(const QRectF* cull, qsizetype chunk, Sink& sink) const {
    // The pen's path (see NormalBezierPen::PathBuilder) in segments: k = 1 the line from the first
    // point to the first midpoint, 1 < k < n the cubic from one midpoint to the next, k = n the line
    // from the last midpoint to the last point. A segment starts a sub-path of its own at every
    // `chunk` points.
    const qsizetype n = points.size();
    const QSizeF scale = GlobalDataManager::instance().canvasSizeFor(curWidth, curHeight);
    const auto pixel = [&](qsizetype i) {
        const QPointF r = points.pointAt(i);
        return QPointF(r.x() * scale.width(), r.y() * scale.height());
    };
    const auto keep = [&](const QRectF& box) { return cull == nullptr || meets(box, *cull); };
    if (n == 0) return;
    if (n == 1) {
        const QPointF only = pixel(0);
        if (keep(boxOf(only, only))) {
            sink.moveTo(only);
            sink.endSubpath();
        }
        sink.endChunk();
        return;
    }
    struct Segment {
        QPointF from, c1, c2, to;
        bool cubic = false;
        bool near = false;  // its box meets `cull`: the cubic's control points lie in the box of its
                            // ends and the point between them
    };
    QPointF at = pixel(0);  // the point before the next segment's end
    QPointF mid;            // where the next cubic starts
    const auto segment = [&](qsizetype k) {
        Segment s;
        if (k == n) {
            s = {mid, {}, {}, at, false, keep(boxOf(mid, at))};
            return s;
        }
        const QPointF q = pixel(k);
        const QPointF m = NormalBezierPen::getCenterPoint(at, q);
        if (k == 1) {
            s = {at, {}, {}, m, false, keep(boxOf(at, m))};
        } else {
            s = {mid,
                 NormalBezierPen::getCenterPoint(mid, at),
                 NormalBezierPen::getCenterPoint(at, m),
                 m,
                 true,
                 keep(boxOf(mid, m, at))};
        }
        mid = m;
        at = q;
        return s;
    };
    const auto startsSubpath = [&](qsizetype k) { return k < n && k % chunk == 0; };
    // A segment is replayed when it meets `cull`, and so are its neighbours in the sub-path: the
    // outline's corners at a segment's ends are its joins with them, and a cap there instead (the
    // end of a shorter sub-path) moves the edges of the whole segment by a fraction of a pixel. Cut
    // one segment further, the caps and their edges stay outside `cull`, grown by more than half the
    // width, and so outside the pixels painted.
    bool open = false;      // the sub-path's current point is where the current segment starts
    bool lastNear = false;  // the segment before, in the same sub-path, meets `cull`
    Segment current = segment(1);
    for (qsizetype k = 1; k <= n; ++k) {
        if (startsSubpath(k)) {
            sink.endSubpath();
            sink.endChunk();
            open = false;
            lastNear = false;
        }
        Segment next;
        if (k < n) next = segment(k + 1);
        const bool nextNear = k < n && !startsSubpath(k + 1) && next.near;
        if (current.near || lastNear || nextNear) {
            if (!open) sink.moveTo(current.from);
            if (current.cubic) {
                sink.cubicTo(current.c1, current.c2, current.to);
            } else {
                sink.lineTo(current.to);
            }
            open = true;
        } else if (open) {
            sink.endSubpath();
            open = false;
        }
        lastNear = current.near;
        current = next;
    }
    sink.endSubpath();
    sink.endChunk();
}

template <class Piece>
void FGraphicTrace::replayBezierCulled(const QRectF& cull, qsizetype chunk, Piece&& piece) const {
    // The segments replayBezierSegments keeps, one path per chunk of points.
    struct PathSink {
        Piece& piece;
        QPainterPath path;
        bool kept = false;  // the path holds a segment (a path with a fill rule is never empty)
        int elementsAtMove = 0;
        QPointF start;
        void reset() {
            path = QPainterPath();
            path.setFillRule(Qt::WindingFill);
            kept = false;
        }
        void moveTo(QPointF p) {
            path.moveTo(p);
            start = p;
            elementsAtMove = path.elementCount();
            kept = true;
        }
        void lineTo(QPointF p) { path.lineTo(p); }
        void cubicTo(QPointF a, QPointF b, QPointF c) { path.cubicTo(a, b, c); }
        void endSubpath() {
            // A sub-path of one point is stroked as a dot.
            if (kept && path.elementCount() == elementsAtMove) path.lineTo(start);
        }
        void endChunk() {
            if (kept) piece(std::as_const(path));
            reset();
        }
    };
    PathSink sink{piece, {}};
    sink.reset();
    replayBezierSegments(&cull, chunk, sink);
}

template <class Piece>
void FGraphicTrace::replayPieces(double width, qsizetype chunk, Piece&& piece, const QRectF* cull) const {
    const qsizetype n = points.size();
    if (n == 0) return;
    const qsizetype step = std::max<qsizetype>(1, chunk);
    if (cull && hasBezierPen()) return replayBezierCulled(*cull, step, piece);
    if (hasBezierPen()) {
        const QSizeF scale = GlobalDataManager::instance().canvasSizeFor(curWidth, curHeight);
        NormalBezierPen::PathBuilder builder;
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (qsizetype from = 0; from < n; from += step) {
            if (from > 0) builder.startChunk(path);
            const qsizetype to = std::min(n, from + step);
            // A cubic is three elements per point.
            path.reserve(static_cast<int>(3 * (to - from) + 4));
            for (qsizetype i = from; i < to; ++i) {
                const QPointF r = points.pointAt(i);
                const QPointF at(r.x() * scale.width(), r.y() * scale.height());
                if (i == 0) {
                    builder.moveTo(at, path);
                } else {
                    builder.lineTo(at, path);
                }
            }
            if (to == n) builder.end(path);
            piece(std::as_const(path));
        }
        return;
    }
    FountainPenWithSpeed fountain;
    fountain.setCanvasSize(curWidth, curHeight);
    fountain.penWidth = width;
    fountain.keepPieces = false;
    if (cull) fountain.cullRect = *cull;
    for (qsizetype from = 0; from < n; from += step) {
        if (from > 0) fountain.startChunk();
        const qsizetype to = std::min(n, from + step);
        for (qsizetype i = from; i < to; ++i) {
            if (i == 0) {
                fountain.moveTo(points[i]);
            } else {
                fountain.lineTo(points[i]);
            }
        }
        if (to == n) fountain.end();
        piece(std::as_const(fountain.path));
    }
}

QPainterPath FGraphicTrace::strokePath() const {
    QPainterPath whole;
    replayPieces(paintWidth(), std::max<qsizetype>(1, points.size()),
                 [&](const QPainterPath& p) { whole = p; });
    return whole;
}

QPainterPath FGraphicTrace::strokePathNear(const QRectF& area) const {
    QPainterPath near;
    replayPieces(
        paintWidth(), kPaintChunk, [&](const QPainterPath& p) { near.addPath(p); }, &area);
    return near;
}

void FGraphicTrace::setTransformedPointList() { baked.reset(); }

QPointF FGraphicTrace::transformedPoint(qsizetype i) const {
    const QPointF p = points.pointAt(i);
    if (!baked || !(baked->size.width() > 0) || !(baked->size.height() > 0)) return p;
    const QSizeF bakedSize = baked->size;
    const QPointF mapped = ShapeGeometry::mapPoint(
        baked->matrix, QPointF(p.x() * bakedSize.width(), p.y() * bakedSize.height()));
    return QPointF(mapped.x() / bakedSize.width(), mapped.y() / bakedSize.height());
}

std::vector<QPointF> FGraphicTrace::transformedPointList() const {
    std::vector<QPointF> out;
    out.reserve(static_cast<size_t>(points.size()));
    for (qsizetype i = 0; i < points.size(); ++i) out.push_back(transformedPoint(i));
    return out;
}

std::size_t FGraphicTrace::bytesHeld() const {
    // A path element is two doubles and a type (24 bytes).
    std::size_t paths = 0;
    if (pen) {
        paths = static_cast<std::size_t>(pen->path.elementCount()) * 24;
        for (const QPainterPath& piece : pen->lastToDrawPaths)
            paths += static_cast<std::size_t>(piece.elementCount()) * 24;
    }
    return points.bytesHeld() + paths;
}

void FGraphicTrace::onDraw(QPainter& canvas) {
    if (!visible || points.isEmpty()) return;
    // Read-only: the width follows the size ratio of this paint, and the opacity applies to this
    // paint only, so the colour, the auto colour and the properties stay what they were set to.
    const double width = paintWidth();
    WbPaint paint = this->paint();
    paint.setOpacity(alpha / 255.0);
    paint.blendMode = QPainter::CompositionMode_SourceOver;
    if (paintOutline(canvas, width, paint.color)) return;
    // Pieces overlap where they meet, which only an opaque stroke can afford.
    const qsizetype chunk = paint.color.alpha() == 255 ? kPaintChunk : points.size();
    // A clipped repaint (a local edit) paints only the segments that meet the clip.
    std::optional<QRectF> cull;
    if (canvas.hasClipping()) {
        const double margin = std::max(0.0, width) + 4;
        cull = canvas.clipBoundingRect().adjusted(-margin, -margin, margin, margin);
    }
    replayPieces(
        width, chunk, [&](const QPainterPath& piece) { paint.drawPath(canvas, piece); },
        cull ? &*cull : nullptr);
}

bool FGraphicTrace::paintOutline(QPainter& canvas, double width, const QColor& color) const {
    if (bezier && !(width > 0)) return false;  // a hairline is one device pixel wide whatever the scale
    const auto target = CoverageRaster::targetOf(canvas);
    if (!target) return false;
    bool invertible = false;
    const QTransform toUser = target->toDevice.inverted(&invertible);
    if (!invertible) return false;
    // Only what can reach the pixels painted: the segments near them. A bezier stroke's outline
    // keeps within half its width (and the flattening tolerance) of its centre line, and the
    // segments next to those are replayed too, so the caps where a run of them ends lie outside;
    // two device pixels more keep antialiased edges out of reach too.
    const double margin =
        bezier ? 0.5 * std::max(0.0, width) + 2 * StrokeOutliner::scaleOf(toUser) : std::max(0.0, width) + 4;
    const QRectF cull = toUser.mapRect(QRectF(target->clip)).adjusted(-margin, -margin, margin, margin);
    const QRgb premultiplied = qPremultiply(color.rgba());
    // Opaque strokes are painted in pieces when they grow long (a piece's pixels are painted whole,
    // so pieces only darken a translucent stroke where they meet). A piece ends after a number of
    // points, never of edges: the edges kept depend on the clip, and pieces cut elsewhere would
    // blend the pixels where they meet differently in a clipped repaint than in a full one.
    const bool opaque = color.alpha() == 255;
    constexpr int kChunksPerPiece = 16;
    int chunks = 0;
    thread_local CoverageRaster raster;
    raster.reset(target->clip);
    const auto chunkEnded = [&] {
        if (opaque && ++chunks % kChunksPerPiece == 0 && raster.edgeCount() > 0) {
            raster.paint(canvas, *target, premultiplied);
            raster.reset(target->clip);
        }
    };
    if (bezier) {
        struct Sink {
            StrokeOutliner outliner;
            decltype(chunkEnded)& chunkDone;
            void moveTo(QPointF p) { outliner.moveTo(p); }
            void lineTo(QPointF p) { outliner.lineTo(p); }
            void cubicTo(QPointF a, QPointF b, QPointF c) { outliner.cubicTo(a, b, c); }
            void endSubpath() { outliner.endSubpath(); }
            void endChunk() { chunkDone(); }
        };
        Sink sink{StrokeOutliner(raster, target->toDevice, width), chunkEnded};
        replayBezierSegments(&cull, kPaintChunk, sink);
    } else {
        replayPieces(
            width, kPaintChunk,
            [&](const QPainterPath& piece) {
                StrokeOutliner::fillPath(raster, target->toDevice, piece);
                chunkEnded();
            },
            &cull);
    }
    raster.paint(canvas, *target, premultiplied);
    return true;
}

namespace {
// The exact box of the segments a replay hands over, as QPainterPath::boundingRect measures a path:
// a cubic's extremes where its derivative is zero, not its control points.
struct BoxSink {
    std::optional<QRectF> box;
    QPointF at;

    void include(QPointF p) { box = unite(box, QRectF(p, p)); }
    void moveTo(QPointF p) {
        at = p;
        include(p);
    }
    void lineTo(QPointF p) { moveTo(p); }
    void cubicTo(QPointF c1, QPointF c2, QPointF end) {
        const QPointF start = at;
        const auto along = [&](double t) {
            const double u = 1 - t;
            return start * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + end * (t * t * t);
        };
        // B'(t) / 3 = a t^2 + b t + c on each axis.
        const auto extremes = [&](double p0, double p1, double p2, double p3) {
            const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
            const auto take = [&](double t) {
                if (t > 0 && t < 1) include(along(t));
            };
            if (std::abs(a) < 1e-12) {
                if (std::abs(b) > 1e-12) take(-c / b);
                return;
            }
            const double d = b * b - 4 * a * c;
            if (d < 0) return;
            const double r = std::sqrt(d);
            take((-b + r) / (2 * a));
            take((-b - r) / (2 * a));
        };
        extremes(start.x(), c1.x(), c2.x(), end.x());
        extremes(start.y(), c1.y(), c2.y(), end.y());
        moveTo(end);
    }
    void endSubpath() {}
    void endChunk() {}
};
}  // namespace

QRectF FGraphicTrace::pathBox(double width) const {
    const QSizeF scale = GlobalDataManager::instance().canvasSizeFor(curWidth, curHeight);
    BoxCache& c = boxCache;
    const BoxCache key{QRectF(), static_cast<float>(scale.width()), static_cast<float>(scale.height()),
                       static_cast<float>(width), static_cast<std::int32_t>(points.size())};
    if (c.count != key.count || c.scaleWidth != key.scaleWidth || c.scaleHeight != key.scaleHeight ||
        c.width != key.width) {
        std::optional<QRectF> box;
        if (hasBezierPen()) {
            // The pen's path measured segment by segment, without building it.
            BoxSink sink;
            if (!points.isEmpty()) replayBezierSegments(nullptr, points.size(), sink);
            box = sink.box;
        } else {
            replayPieces(width, kPaintChunk, [&](const QPainterPath& piece) {
                if (piece.elementCount() > 0) box = unite(box, piece.boundingRect());
            });
        }
        c = key;
        c.box = box.value_or(QRectF());
        boxAny = box.has_value();
    }
    if (boxAny) return c.box;
    return pen ? pen->path.boundingRect() : QRectF();
}

DirtyRect FGraphicTrace::getBound() const {
    // A trace never sized (basePenSize -1) has a negative width; it must not shrink the box.
    const double width = paintWidth();
    const double grow = hasBezierPen() ? std::max(0.0, width) : 2.0;
    const QRectF box = pathBox(width);
    QRectF r = ShapeGeometry::grown(box, grow).toRectF();
    if (transformMatrix) r = ShapeGeometry::mappedBox(*transformMatrix, r);
    if (points.isEmpty() && !pen) return DirtyRect::fromRect(r);  // nothing to paint
    // A thin stroke, or one scaled down, keeps less of that growth than its antialiasing needs.
    const glm::dmat4* m = transformMatrix.get();
    const DirtyRect painted = hasBezierPen()
                                  ? ShapeGeometry::strokedBox(box, std::max(0.0, width) / 2, width, m)
                                  : ShapeGeometry::filledBox(box, m);
    return DirtyRect::fromRect(r).united(painted);
}

QPointF FGraphicTrace::transformedPixel(qsizetype i) const { return toPixel(transformedPoint(i)); }

bool FGraphicTrace::intersect(QPointF a, QPointF b) const {
    if (!visible || points.size() < 2) return false;
    const double rl = std::min(a.x(), b.x()), rr = std::max(a.x(), b.x());
    const double rt = std::min(a.y(), b.y()), rb = std::max(a.y(), b.y());
    QPointF prev = transformedPixel(0);
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF cur = transformedPixel(i);
        const double sl = std::min(prev.x(), cur.x()), sr = std::max(prev.x(), cur.x());
        const double st = std::min(prev.y(), cur.y()), sb = std::max(prev.y(), cur.y());
        if (rr > sl && rl < sr && rb > st && rt < sb) return true;
        prev = cur;
    }
    return false;
}

bool FGraphicTrace::intersectPath(const QPainterPath& lasso) const {
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (lasso.contains(transformedPixel(i))) return true;
    }
    return false;
}

void FGraphicTrace::transformPoints() {
    if (!transformMatrix) {
        baked.reset();
        return;
    }
    if (!hasCanvasSize()) return;  // pixels are meaningless: the last bake stays
    // Read without writing through: a shared identity stays shared.
    const Baked now{*std::as_const(transformMatrix), canvasSize()};
    if (baked) {
        *baked = now;
    } else {
        baked = std::make_unique<Baked>(now);
    }
}

void FGraphicTrace::transformEnd() {
    if (!visible) return;
    transformPoints();
}

FGraphicPtr FGraphicTrace::clone() const {
    auto c = std::make_shared<FGraphicTrace>();
    c->gid = makeCloneGid();
    c->setCanvasSize(curWidth, curHeight);
    c->setPen(hasBezierPen() ? PenType::NORMALPEN : PenType::FOUNTAINPEN_WITHSPEED);
    c->setPenSize(basePenSize);
    // What the props a record carries give (getProps, then modify), without the text between:
    // the colour as its text reads it (opaque, 8 bits a channel), the index and the alpha.
    c->setPenColor(QColor::fromRgba(getPenColor().rgba() | 0xFF000000u));
    c->index = index;
    c->alpha = alpha;
    c->setPointList(points);
    // The same points, pen and size: the box measured for this stroke is the copy's (the key
    // still decides whether it holds), and a copy of a page need not replay every stroke again.
    c->boxCache = boxCache;
    c->boxAny = boxAny;
    c->setTransformMatrix(transformMatrix);
    c->setRelativeMatrix(relativeMatrix);
    c->kind = kindFinishedTrace;
    c->transformPoints();
    return c;
}

ordered_json FGraphicTrace::getProps() const {
    ordered_json m = FGraphic::getProps();
    m["color"] = ColorText::toGraphicText(getPenColor()).toStdString();
    m["alpha"] = alpha;
    return m;
}

void FGraphicTrace::modify(const ordered_json& props) {
    // Every key is read before any is applied, so a bad value throws and changes nothing.
    const auto newIndex = readIndexProp(props);
    if (!props.is_object()) return;
    std::optional<QColor> color;
    if (const auto it = props.find("color"); it != props.end() && it->is_string()) {
        color = ParserUtils::hexStringToColor(it->get<QString>());
    }
    std::optional<int> newAlpha;
    if (const auto it = props.find("alpha"); it != props.end()) {
        if (!it->is_number_integer())
            throw std::invalid_argument("\"alpha\" is not an integer: " + Utils::describeValue(*it));
        newAlpha = static_cast<int>(std::clamp<long long>(it->get<long long>(), 0, 255));
    }
    if (newIndex) index = *newIndex;
    if (color) setPenColor(*color);
    if (newAlpha) alpha = *newAlpha;
}

void FGraphicTrace::release() {
    points.clear();
    points.squeeze();
    baked.reset();
    boxCache.count = -1;
    pen.reset();
}

QRgb FGraphicTrace::getGraphicColor() const { return getPenColor().rgba(); }

void FGraphicTrace::setGraphicColor(QRgb argb) { setPenColor(QColor::fromRgba(argb)); }
