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

    // Inline: every paint of a stroke asks for it three times per point.
    [[nodiscard]] static QPointF getCenterPoint(QPointF a, QPointF b) {
        return {(a.x() + b.x()) * 0.5, (a.y() + b.y()) * 0.5};
    }

    // The same path as the pen builds from the same points (pixels), without the pen's per-step
    // areas and point copies: what a paint replays, on the stack, so a paint changes no pen.
    class PathBuilder {
    public:
        void moveTo(QPointF at, QPainterPath& path);
        void lineTo(QPointF q, QPainterPath& path);
        // A new path that goes on from where the stroke is (see Pen::startChunk).
        void startChunk(QPainterPath& path) const;
        void end(QPainterPath& path) const;

    private:
        QPointF last;
        QPointF lastMid;
        bool hasLast = false;
        bool hasMid = false;
    };
};
