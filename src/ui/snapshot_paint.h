#pragma once

#include <QImage>
#include <QList>
#include <chrono>
#include <memory>

class FGraphic;
class FPage;

// A page painted for its export a run of graphics at a time, so that a big page need not hold the
// GUI thread in one piece: at the drawer size, its ground first (unless the export lays the
// graphics over a picture of its own), then every graphic but the name labels in drawing order, as
// the screen paints a full canvas (in pieces on every core). It paints the graphics the page held
// when it began, so graphics added or removed since do not show; the owner keeps those it paints
// from changing until it is done.
class SnapshotPaint {
public:
    SnapshotPaint(const FPage& page, bool withGround);

    // Paints runs of graphics until about the deadline; true when the page is all painted.
    bool paintUntil(std::chrono::steady_clock::time_point deadline);
    // The picture, once all is painted (null when no picture of the drawer size could be made).
    [[nodiscard]] QImage take() { return std::move(image); }

private:
    QImage image;
    QList<std::shared_ptr<FGraphic>> graphics;
    qsizetype next = 0;
    // Graphics of the next run: grows while runs end well before the deadline, from the fewest
    // that are painted in pieces.
    qsizetype run = 0;
};
