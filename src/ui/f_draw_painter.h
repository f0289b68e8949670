#pragma once

#include <QPainter>
#include <QSizeF>
#include <functional>
#include <utility>

// The paint object of one rebuild of the canvas: it clears the canvas, then runs the painter's
// routine. The screen's widget paints through it; tests paint into a QImage.
class FDrawPainter {
public:
    using Routine = std::function<void(QPainter&, const QSizeF&)>;

    explicit FDrawPainter(Routine routine) : routine(std::move(routine)) {}

    void paint(QPainter& canvas, const QSizeF& size);

private:
    Routine routine;
};
