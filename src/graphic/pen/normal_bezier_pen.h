#pragma once

#include <optional>

#include "graphic/pen/pen.h"

// One smooth stroked line of constant width: straight from the first point to the first
// midpoint, cubic pieces from midpoint to midpoint bent towards the input point between them,
// and a straight piece to the last point.
class NormalBezierPen : public Pen {
public:
    NormalBezierPen() = default;

    // Absent after moveTo; its point is the last segment midpoint, pixels.
    std::optional<PenPoint> lastMidPoint;
    // Absent until moveTo; a copy of the last input point with its point in pixels.
    std::optional<PenPoint> lastPoint;

    void startChunk() override;

    DirtyRect moveTo(const PenPoint& p) override;
    DirtyRect lineTo(const PenPoint& p) override;
    void end() override;
    void endWithPoint(const PenPoint& p) override;

    [[nodiscard]] static QPointF getCenterPoint(QPointF a, QPointF b);
};
