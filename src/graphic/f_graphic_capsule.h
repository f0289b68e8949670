#pragma once

#include <QPainterPath>
#include <QRectF>
#include <memory>

#include "graphic/closed_shape_graphic.h"
#include "graphic/f_graphic_type.h"

// A rounded rectangle whose corner radius is 0.2 times its shorter side, stored as a rectangle
// in relative units (graphic type 45).
class FGraphicCapsule : public ClosedShapeGraphic {
public:
    FGraphicCapsule();

    QRectF rect;
    QRectF transformedRect;
    QPainterPath path;

    [[nodiscard]] int getType() const override { return FGraphicType::typeCapsuleRect; }

    // rect = transformedRect = r (left <= right, top <= bottom), then the path is rebuilt.
    void setCapsuleRect(const QRectF& r);
    void updateDrawCapsule();
    void _initialize();

    // The eraser's test, in drawer pixels.
    [[nodiscard]] bool isTouchRectIntersectWithLine(const QRectF& eraser) const;
    [[nodiscard]] bool isTouchRectIntersectWithLine(const DirtyRect& r) const {
        return isTouchRectIntersectWithLine(r.toRectF());
    }
    [[nodiscard]] static int countRectCornersInPath(const QRectF& rect, const QPainterPath& path);

    // The eraser rule of the circle and the capsule: a filled shape is hit by any overlap, an
    // outline-only one unless the rectangle lies wholly inside it. A shape lying wholly inside
    // the rectangle is hit either way.
    [[nodiscard]] static bool shapeHitByEraser(const QPainterPath& shape, const QRectF& eraser,
                                               FShapeTransparentType type);
    // The rounded rectangle of a relative rectangle, in drawer pixels.
    [[nodiscard]] QPainterPath roundedPath(const QRectF& relative) const;

    void prepareToPaint() override;
    void onDraw(QPainter& canvas) override;
    [[nodiscard]] DirtyRect getBound() const override;
    void transformEnd() override;
    [[nodiscard]] FGraphicPtr clone() const override;
    [[nodiscard]] bool intersect(QPointF a, QPointF b) const override;
    [[nodiscard]] bool intersectPath(const QPainterPath& lasso) const override;
};

using FGraphicCapsulePtr = std::shared_ptr<FGraphicCapsule>;
