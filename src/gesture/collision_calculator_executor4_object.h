#pragma once

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "graphic/f_graphic.h"

class FPage;

// The eraser's hit-testing worker for one share of a page's graphics. It indexes their bounds in a
// grid of 100-pixel cells, queues eraser rectangles and tests them in short passes on the UI thread
// that yield to the event loop between them. A hit hides the graphic (and its name labels) at once.
class CollisionCalculatorExecutor4Object : public QObject {
public:
    // Traces with their points in relative units, in the order the caller gave them.
    using TracePoints = std::vector<std::pair<FGraphicPtr, std::vector<QPointF>>>;
    // What a worker is made over is never changed once made: the erasure that made it and the
    // worker (on whatever thread it tests) share the one copy, and nothing is copied per worker.
    using SharedTracePoints = std::shared_ptr<const TracePoints>;
    using SharedGraphics = std::shared_ptr<const std::vector<FGraphicPtr>>;

    static constexpr int kMaxPendingRects = 5;
    static constexpr double kCellSize = 100;

    // None counts as an empty list.
    CollisionCalculatorExecutor4Object(SharedGraphics graphics, const std::shared_ptr<FPage>& page);
    CollisionCalculatorExecutor4Object(SharedTracePoints tracePoints, const std::shared_ptr<FPage>& page);

    void start();
    // Rectangles already handed over are tested in one last pass before the worker stops, so the
    // end of a stroke (or a quick click) is not skipped.
    void stop();
    void addRect(const DirtyRect& r);

    [[nodiscard]] std::vector<FGraphicPtr> getDeletedGraphics() const;
    [[nodiscard]] std::vector<FGraphicPtr> getBlockGraphic() const;
    void dealDeleteObject(const FGraphicPtr& g);

    static bool lineIntersectsRect(const QPointF& a, const QPointF& b, const DirtyRect& r);
    static bool linesIntersect(const QPointF& p1, const QPointF& p2, const QPointF& p3, const QPointF& p4);

    [[nodiscard]] bool running() const { return isRunning; }
    [[nodiscard]] bool processing() const { return isProcessing; }
    [[nodiscard]] int pendingCount() const { return static_cast<int>(pendingRects.size()); }

private:
    void run();
    void step();
    void finishLoop();
    void pass();
    void _buildSpatialCache();
    void _calculateRectHitWithIndexing(const DirtyRect& r);
    // Entry `entry` of the list or the map.
    void _performPreciseCollisionCheck(size_t entry, const DirtyRect& r);
    void _dealTraceCollision(size_t entry, const DirtyRect& r);
    static double _direction(const QPointF& a, const QPointF& b, const QPointF& c);
    static bool isLocalAuthor(const FGraphic& g, const QString& localNumber);

    // The graphics of the grid: the list, or the traces of the map.
    [[nodiscard]] size_t entryCount() const;
    [[nodiscard]] const FGraphicPtr& entryAt(size_t i) const;

    std::deque<DirtyRect> pendingRects;
    bool isRunning = false;
    SharedGraphics graphics;
    SharedTracePoints tracePoints;
    bool mapForm = false;
    // Hits in the order recorded, with their ids for the "once" rule.
    std::vector<FGraphicPtr> deletedGraphics;
    QSet<QString> deletedIds;
    std::weak_ptr<FPage> page;
    // Cell (column, row) -> the entries whose bounds meet it, by their place in the list or the map:
    // a candidate's points are at hand, and filing a graphic costs no reference count.
    std::map<std::pair<long long, long long>, std::vector<std::uint32_t>> spatialCache;
    bool isProcessing = false;
    bool runScheduled = false;
    std::optional<DirtyRect> lastRect;
};
