#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <array>
#include <optional>

#include "graphic/f_auto_update_color_interface.h"
#include "graphic/f_graphic.h"
#include "platform/json_qstring.h"

// What the straight line and the arrow line share: two end points in relative units, their
// transformed copies for hit tests, the opacity and the first stroke size given.
class SegmentGraphic : public FGraphic, public FAutoUpdateColorInterface {
public:
    int alpha = 255;
    double baseStrokeSize = -1;
    std::array<QPointF, 2> points{};
    std::array<QPointF, 2> transformedPoints{};

    void transformEnd() override;
    [[nodiscard]] bool intersect(QPointF a, QPointF b) const override;
    [[nodiscard]] bool intersectPath(const QPainterPath& lasso) const override;

    // The eraser's test: an end point inside the rectangle (half-open) or a crossing of an edge.
    [[nodiscard]] bool isTouchRectIntersectWithLine(const QRectF& rect) const;
    [[nodiscard]] bool isTouchRectIntersectWithLine(const DirtyRect& r) const {
        return isTouchRectIntersectWithLine(r.toRectF());
    }
    // Both segment parameters within [0, 1]; parallel or collinear segments never cross.
    [[nodiscard]] static bool _intersectsWithEdge(QPointF p1, QPointF p2, QPointF q1, QPointF q2);
    // In drawer pixels of the bounded scale (no infinite-board scaling).
    [[nodiscard]] double getLineLength() const;

protected:
    // "alpha" of a property map: integer as is, real truncated, text parsed (throws), else 255;
    // clamped to 0..255 so a peer's 300 or -5 cannot leave a stale opacity.
    [[nodiscard]] static int alphaFromValue(const ordered_json& v);
    [[nodiscard]] static std::optional<int> alphaFromProps(const ordered_json& props);
    // "color" as colour text (throws when not hexadecimal); other kinds of value are ignored.
    [[nodiscard]] static std::optional<QColor> colorFromProps(const ordered_json& props);
    [[nodiscard]] std::array<QPointF, 2> transformedPixelPoints() const;
    // The opacity put on the colour when painting: alpha is a plain field that record readers may
    // write directly, and a value outside 0..255 must not reach QColor (it only warns about it).
    [[nodiscard]] int paintAlpha() const { return std::clamp(alpha, 0, 255); }
    void copySegmentInto(SegmentGraphic& target) const;
};
