#pragma once

#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <functional>
#include <optional>
#include <utility>

// The paint object of one rebuild of the canvas: it clears the canvas, then runs the painter's
// routine. The screen's widget paints through it; tests paint into a QImage.
class FDrawPainter {
public:
    using Routine = std::function<void(QPainter&, const QSizeF&)>;

    // With a clip, the frame repaints only that area: the canvas keeps its other pixels.
    explicit FDrawPainter(Routine routine, std::optional<QRegion> clip = std::nullopt)
        : routine(std::move(routine)), clip(std::move(clip)) {}

    void paint(QPainter& canvas, const QSizeF& size);

private:
    Routine routine;
    std::optional<QRegion> clip;
};
