#pragma once

#include <QPointF>
#include <array>
#include <optional>
#include <utility>

#include "graphic/pen/pen.h"

// The calligraphic pen: a small slanted three-cornered nib is swept from sample to sample and the
// swept area is filled, so the width follows the direction of motion and each point's pressure.
// Every piece is a closed shape added to `path` and to `lastToDrawPaths`.
class FountainPenWithSpeed : public Pen {
public:
    using Nib = std::array<std::optional<QPointF>, 3>;
    using NibPoints = std::array<QPointF, 3>;

    FountainPenWithSpeed() = default;

    int startLineIndex0 = -1;
    int startLineIndex1 = -1;
    // The nib at the last input point.
    Nib rawNib;
    int endLineIndex0 = -1;
    int endLineIndex1 = -1;
    // The nib where the next piece starts.
    Nib drawnNib;

    DirtyRect moveTo(const PenPoint& p) override;
    DirtyRect lineTo(const PenPoint& p) override;
    void end() override;
    // The same as end: the tail does not need the point.
    void endWithPoint(const PenPoint& p) override;

    // Vertices C0, C1, C2 of the nib at p, drawer pixels.
    [[nodiscard]] NibPoints nibOf(const PenPoint& p) const;
    // The vertex pair of nib a bounding its edges that face the motion from a to b; (-1, -1)
    // when no edge faces it.
    [[nodiscard]] static std::pair<int, int> getSelectedLineIndex(const NibPoints& a, const NibPoints& b);
    [[nodiscard]] static double getLineLength(QPointF a, QPointF b);

private:
    void addPiece(const QPainterPath& piece);
    void addTriangle(QPointF a, QPointF b, QPointF c);
};
