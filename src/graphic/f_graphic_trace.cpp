#include "graphic/f_graphic_trace.h"

#include <algorithm>
#include <stdexcept>

#include "graphic/f_shape_geometry.h"
#include "graphic/pen/fountain_pen_with_speed.h"
#include "graphic/pen/normal_bezier_pen.h"
#include "model/color_text.h"
#include "model/f_global_data_manager.h"
#include "model/utils.h"
#include "parser/f_parser_utils.h"

FGraphicTrace::FGraphicTrace() {
    setPen(PenType::NORMALPEN);
    basePenSize = -1;  // no size chosen yet (setPen passed the new pen's 0)
}

FGraphicTrace::~FGraphicTrace() = default;

void FGraphicTrace::setPen(PenType kind) {
    if (kind == PenType::NORMALPEN) {
        pen = std::make_unique<NormalBezierPen>();
    } else {
        pen = std::make_unique<FountainPenWithSpeed>();
    }
    pen->setCanvasSize(curWidth, curHeight);
    paintedBox.reset();
    WbPaint& paint = pathDrawer.paint;
    paint.isAntiAlias = true;
    paint.strokeJoin = Qt::RoundJoin;
    if (hasBezierPen()) {
        paint.style = WbPaint::Style::Stroke;
        paint.strokeCap = Qt::RoundCap;
    } else {
        paint.style = WbPaint::Style::Fill;
        paint.strokeWidth = 1.0F;
    }
    setPenSize(pen->penWidth);
    pathDrawer.path = &pen->path;
    pathDrawer.pen = pen.get();
}

bool FGraphicTrace::hasBezierPen() const {
    return dynamic_cast<const NormalBezierPen*>(pen.get()) != nullptr;
}

void FGraphicTrace::setPenSize(double size) {
    if (!(basePenSize > 0)) basePenSize = size;
    const double width = size * GlobalDataManager::instance().getSizeRadio();
    pen->penWidth = width;
    if (hasBezierPen()) pathDrawer.paint.strokeWidth = static_cast<float>(std::max(0.0, width));
}

void FGraphicTrace::setPenColor(const QColor& color) { pathDrawer.paint.color = color; }

QColor FGraphicTrace::getPenColor() const { return pathDrawer.paint.color; }

void FGraphicTrace::setCanvasSize(int width, int height) {
    FGraphic::setCanvasSize(width, height);
    pen->setCanvasSize(width, height);
}

void FGraphicTrace::addPoint(const PenPoint& p) { points.append(p); }

DirtyRect FGraphicTrace::moveTo(const PenPoint& p) { return pen->moveTo(p); }

void FGraphicTrace::end(const std::optional<PenPoint>& p) {
    if (p && !hasBezierPen()) {
        pen->end();
    } else if (p) {
        pen->endWithPoint(*p);
    } else {
        pen->end();
    }
    points.squeeze();
}

void FGraphicTrace::replay(qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
        if (i == 0) {
            pen->moveTo(points[i]);
        } else {
            pen->lineTo(points[i]);
        }
    }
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
    pen->resetPath();
    pen->clearLastToDrawPaths();
    paintedBox.reset();
    if (points.size() <= kPaintChunk) {
        replay(0, points.size());
        // The bezier pen's end is the straight piece to its last point; the fountain pen's the tail.
        pen->end();
        return;
    }
    // A long stroke keeps only its box, not a path of a million elements.
    const bool keep = pen->keepPieces;
    pen->keepPieces = false;
    std::optional<QRectF> box;
    for (qsizetype from = 0; from < points.size(); from += kPaintChunk) {
        if (from > 0) pen->startChunk();
        const qsizetype to = std::min(points.size(), from + kPaintChunk);
        replay(from, to);
        if (to == points.size()) pen->end();
        if (!pen->path.isEmpty()) box = unite(box, pen->path.boundingRect());
    }
    pen->keepPieces = keep;
    pen->startChunk();
    paintedBox = box;
}

void FGraphicTrace::setTransformedPointList() { bakedMatrix.reset(); }

QPointF FGraphicTrace::transformedPoint(qsizetype i) const {
    const QPointF p = points.pointAt(i);
    if (!bakedMatrix || !(bakedSize.width() > 0) || !(bakedSize.height() > 0)) return p;
    const QPointF mapped = FShapeGeometry::mapPoint(
        *bakedMatrix, QPointF(p.x() * bakedSize.width(), p.y() * bakedSize.height()));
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
    std::size_t paths = static_cast<std::size_t>(pen->path.elementCount()) * 24;
    for (const QPainterPath& piece : pen->lastToDrawPaths) paths += static_cast<std::size_t>(piece.elementCount()) * 24;
    return points.bytesHeld() + paths;
}

void FGraphicTrace::onDraw(QPainter& canvas) {
    if (!visible) return;
    // The size ratio may have changed since the last paint.
    setPenSize(basePenSize);
    // The opacity applies to this paint only: the stroke's colour stays what it was set to, so
    // the auto colour and the properties read the same before and after a paint.
    const QColor color = pathDrawer.paint.color;
    pathDrawer.paint.setOpacity(alpha / 255.0);
    pathDrawer.paint.blendMode = QPainter::CompositionMode_SourceOver;
    // Pieces overlap where they meet, which only an opaque stroke can afford.
    const qsizetype chunk = pathDrawer.paint.color.alpha() == 255 ? kPaintChunk : points.size();
    pen->resetPath();
    pen->clearLastToDrawPaths();
    const bool keep = pen->keepPieces;
    pen->keepPieces = false;
    std::optional<QRectF> box;
    for (qsizetype from = 0; from < points.size(); from += std::max<qsizetype>(1, chunk)) {
        if (from > 0) pen->startChunk();
        const qsizetype to = std::min(points.size(), from + std::max<qsizetype>(1, chunk));
        replay(from, to);
        if (to == points.size()) pen->end();
        if (!pen->path.isEmpty()) box = unite(box, pen->path.boundingRect());
        pathDrawer.drawPiece(canvas, pen->path);
    }
    pen->keepPieces = keep;
    pathDrawer.path = &pen->path;
    pathDrawer.pen = pen.get();
    pathDrawer.paint.color = color;
    // Only the box outlives the paint; a live stroke goes on from where the pen is.
    if (box) {
        pen->startChunk();
        paintedBox = box;
    }
}

QRectF FGraphicTrace::pathBox() const {
    const QRectF live = pen->path.boundingRect();
    if (!paintedBox) return live;
    // A reset path still holds one move (Qt's empty path): it adds nothing.
    return pen->path.isEmpty() ? *paintedBox : unite(paintedBox, live);
}

DirtyRect FGraphicTrace::getBound() const {
    // A trace never sized (basePenSize -1) has a negative width; it must not shrink the box.
    const double grow = hasBezierPen() ? std::max(0.0, pen->penWidth) : 2.0;
    QRectF r = FShapeGeometry::grown(pathBox(), grow).toRectF();
    if (transformMatrix) r = FShapeGeometry::mappedBox(*transformMatrix, r);
    return DirtyRect::fromRect(r);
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
        bakedMatrix.reset();
        return;
    }
    if (!hasCanvasSize()) return;  // pixels are meaningless: the last bake stays
    bakedMatrix = std::make_unique<glm::dmat4>(*transformMatrix);
    bakedSize = canvasSize();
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
    c->setPenColor(getPenColor());
    c->setPointList(points);
    c->setTransformMatrix(transformMatrix);
    c->setRelativeMatrix(relativeMatrix);
    c->kind = kindFinishedTrace;
    c->modify(getProps());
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
    bakedMatrix.reset();
    paintedBox.reset();
    pen->resetPath();
    pen->clearLastToDrawPaths();
}

QRgb FGraphicTrace::getGraphicColor() const { return getPenColor().rgba(); }

void FGraphicTrace::setGraphicColor(QRgb argb) { setPenColor(QColor::fromRgba(argb)); }
