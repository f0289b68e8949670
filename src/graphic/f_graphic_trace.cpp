#include "graphic/f_graphic_trace.h"

#include <algorithm>
#include <stdexcept>

#include "graphic/f_shape_geometry.h"
#include "graphic/pen/fountain_pen_with_speed.h"
#include "graphic/pen/normal_bezier_pen.h"
#include "model/color_text.h"
#include "model/f_global_data_manager.h"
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

void FGraphicTrace::addPoint(const PenPoint& p) {
    points.append(p.clone());
    transformedPoints.append(p.clone());
}

DirtyRect FGraphicTrace::moveTo(const PenPoint& p) { return pen->moveTo(p); }

void FGraphicTrace::end(const std::optional<PenPoint>& p) {
    if (p && !hasBezierPen()) {
        pen->end();
    } else if (p) {
        pen->endWithPoint(*p);
    } else {
        pen->end();
    }
}

void FGraphicTrace::setPointList(const QList<PenPoint>& list) {
    // The list may be `points` itself.
    QList<PenPoint> clones;
    clones.reserve(list.size());
    for (const PenPoint& p : list) clones.append(p.clone());
    pen->resetPath();
    pen->clearLastToDrawPaths();
    for (qsizetype i = 0; i < clones.size(); ++i) {
        if (i == 0) {
            pen->moveTo(clones[i]);
        } else {
            pen->lineTo(clones[i]);
        }
    }
    // The bezier pen's end is the straight piece to its last point; the fountain pen's the tail.
    pen->end();
    points = std::move(clones);
}

void FGraphicTrace::setTransformedPointList() {
    transformedPoints.clear();
    transformedPoints.reserve(points.size());
    for (const PenPoint& p : points) transformedPoints.append(p.clone());
}

void FGraphicTrace::onDraw(QPainter& canvas) {
    if (!visible) return;
    // The size ratio may have changed since the last paint.
    setPenSize(basePenSize);
    setPointList(points);
    pathDrawer.path = &pen->path;
    pathDrawer.pen = pen.get();
    // The opacity applies to this paint only: the stroke's colour stays what it was set to, so
    // the auto colour and the properties read the same before and after a paint.
    const QColor color = pathDrawer.paint.color;
    pathDrawer.paint.setOpacity(alpha / 255.0);
    pathDrawer.paint.blendMode = QPainter::CompositionMode_SourceOver;
    pathDrawer.draw(canvas);
    pathDrawer.paint.color = color;
}

DirtyRect FGraphicTrace::getBound() {
    // A trace never sized (basePenSize -1) has a negative width; it must not shrink the box.
    const double grow = hasBezierPen() ? std::max(0.0, pen->penWidth) : 2.0;
    QRectF r = FShapeGeometry::grown(pen->path.boundingRect(), grow).toRectF();
    if (transformMatrix) r = FShapeGeometry::mappedBox(*transformMatrix, r);
    return DirtyRect::fromRect(r);
}

QPointF FGraphicTrace::transformedPixel(qsizetype i) const { return toPixel(transformedPoints[i].point); }

bool FGraphicTrace::intersect(QPointF a, QPointF b) {
    if (!visible || transformedPoints.size() < 2) return false;
    const double rl = std::min(a.x(), b.x()), rr = std::max(a.x(), b.x());
    const double rt = std::min(a.y(), b.y()), rb = std::max(a.y(), b.y());
    QPointF prev = transformedPixel(0);
    for (qsizetype i = 1; i < transformedPoints.size(); ++i) {
        const QPointF cur = transformedPixel(i);
        const double sl = std::min(prev.x(), cur.x()), sr = std::max(prev.x(), cur.x());
        const double st = std::min(prev.y(), cur.y()), sb = std::max(prev.y(), cur.y());
        if (rr > sl && rl < sr && rb > st && rt < sb) return true;
        prev = cur;
    }
    return false;
}

bool FGraphicTrace::intersectPath(const QPainterPath& lasso) {
    for (qsizetype i = 0; i < transformedPoints.size(); ++i) {
        if (lasso.contains(transformedPixel(i))) return true;
    }
    return false;
}

void FGraphicTrace::transformPoints() {
    // A list built by setPointList alone has no transformed twin yet; indexing it by the
    // points' positions would run past its end.
    if (transformedPoints.size() != points.size()) setTransformedPointList();
    if (!transformMatrix || !hasCanvasSize()) return;
    const QSizeF s = canvasSize();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF mapped = FShapeGeometry::mapPoint(*transformMatrix, toPixel(points[i].point));
        transformedPoints[i].point = QPointF(mapped.x() / s.width(), mapped.y() / s.height());
    }
}

void FGraphicTrace::transformEnd() {
    if (!visible) return;
    transformPoints();
}

FGraphicPtr FGraphicTrace::clone() {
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
    c->setTransformedPointList();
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
            throw std::invalid_argument("\"alpha\" is not an integer: " + it->dump());
        newAlpha = static_cast<int>(std::clamp<long long>(it->get<long long>(), 0, 255));
    }
    if (newIndex) index = *newIndex;
    if (color) setPenColor(*color);
    if (newAlpha) alpha = *newAlpha;
}

void FGraphicTrace::release() {
    points.clear();
    transformedPoints.clear();
}

QRgb FGraphicTrace::getGraphicColor() const { return getPenColor().rgba(); }

void FGraphicTrace::setGraphicColor(QRgb argb) { setPenColor(QColor::fromRgba(argb)); }
