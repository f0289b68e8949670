#pragma once

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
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

    static constexpr int kMaxPendingRects = 5;
    static constexpr double kCellSize = 100;

    CollisionCalculatorExecutor4Object(std::vector<FGraphicPtr> graphics, const std::shared_ptr<FPage>& page);
    CollisionCalculatorExecutor4Object(TracePoints tracePoints, const std::shared_ptr<FPage>& page);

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
    void _performPreciseCollisionCheck(const FGraphicPtr& g, const DirtyRect& r);
    void _dealTraceCollision(const FGraphicPtr& g, const DirtyRect& r);
    static double _direction(const QPointF& a, const QPointF& b, const QPointF& c);
    static bool isLocalAuthor(const FGraphic& g, const QString& localNumber);

    std::deque<DirtyRect> pendingRects;
    bool isRunning = false;
    std::vector<FGraphicPtr> graphics;
    TracePoints tracePoints;
    // Trace -> its entry in tracePoints: a candidate's points are found without walking every trace.
    std::unordered_map<const FGraphic*, size_t> traceIndex;
    bool mapForm = false;
    // Hits in the order recorded, with their ids for the "once" rule.
    std::vector<FGraphicPtr> deletedGraphics;
    QSet<QString> deletedIds;
    std::weak_ptr<FPage> page;
    std::map<std::pair<long long, long long>, std::vector<FGraphicPtr>> spatialCache;
    bool isProcessing = false;
    bool runScheduled = false;
    std::optional<DirtyRect> lastRect;
};
