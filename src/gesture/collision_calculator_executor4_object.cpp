/*
 * Finds which graphics an eraser stroke touches and hides them. The constructors file each graphic
 * once under the grid cells its bounds cover, so later changes to those bounds are not seen.
 * addRect() queues rectangles; start() posts run(), which keeps step() going through the event
 * loop until the queue is empty, and pass() does the testing. For each rectangle the grid gives
 * candidates, the local user's own are tested by shape, and a hit ends in dealDeleteObject().
 * isRunning says that rectangles may be tested, isProcessing that a chain of steps is alive.
 */
#include "gesture/collision_calculator_executor4_object.h"

#include <cmath>
#include <exception>

#include "graphic/f_graphic_capsule.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_hexagon.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_pentagon.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_triangle.h"
#include "graphic/f_graphic_type.h"
#include "graphic/segment_graphic.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "platform/run_later.h"
#include "platform/wb_log.h"

namespace {
// Together with cellCeil() gives a half-open range of cells: bounds from 120 to 250 give floor 1
// and ceil 3, so cells 1 and 2. Floor, not a plain cast, puts -30 in cell -1 rather than 0.
long long cellFloor(double v) {
    return static_cast<long long>(std::floor(v / CollisionCalculatorExecutor4Object::kCellSize));
}
long long cellCeil(double v) {
    return static_cast<long long>(std::ceil(v / CollisionCalculatorExecutor4Object::kCellSize));
}

template <class G, class Test>
bool rectTest(const FGraphicPtr& g, Test test) {
    const auto* typed = dynamic_cast<const G*>(g.get());
    return typed != nullptr && test(*typed);
}

QString localUserNumber() {
    const auto& user = GlobalDataManager::instance().currentUserInfo;
    return user ? user->veskNumber : QString();
}
}  // namespace

CollisionCalculatorExecutor4Object::CollisionCalculatorExecutor4Object(SharedGraphics list,
                                                                       const std::shared_ptr<FPage>& p)
    : graphics(list ? std::move(list) : std::make_shared<const std::vector<FGraphicPtr>>()), page(p) {
    _buildSpatialCache();
}

CollisionCalculatorExecutor4Object::CollisionCalculatorExecutor4Object(SharedTracePoints traces,
                                                                       const std::shared_ptr<FPage>& p)
    : tracePoints(traces ? std::move(traces) : std::make_shared<const TracePoints>()),
      mapForm(true),
      page(p) {
    // mapForm has to be set before this call, as entryCount() and entryAt() choose the container
    // by it.
    _buildSpatialCache();
}

size_t CollisionCalculatorExecutor4Object::entryCount() const {
    return mapForm ? tracePoints->size() : graphics->size();
}

const FGraphicPtr& CollisionCalculatorExecutor4Object::entryAt(size_t i) const {
    return mapForm ? (*tracePoints)[i].first : (*graphics)[i];
}

void CollisionCalculatorExecutor4Object::_buildSpatialCache() {
    for (size_t k = 0; k < entryCount(); ++k) {
        const FGraphicPtr& g = entryAt(k);
        // Null entries never reach the grid, so code that takes an index from it can dereference
        // the entry.
        if (!g) continue;
        const DirtyRect b = g->getBound();
        // Converting an infinite or NaN cell number to an integer is undefined, so such a graphic
        // stays out of the grid and is never hit.
        if (!std::isfinite(b.left) || !std::isfinite(b.right) || !std::isfinite(b.top) ||
            !std::isfinite(b.bottom)) {
            continue;
        }
        for (long long i = cellFloor(b.left); i < cellCeil(b.right); ++i) {
            for (long long j = cellFloor(b.top); j < cellCeil(b.bottom); ++j) {
                spatialCache[{i, j}].push_back(static_cast<std::uint32_t>(k));
            }
        }
    }
}

void CollisionCalculatorExecutor4Object::start() {
    isRunning = true;
    // Either a chain of steps is alive and will find the queue itself, or a run() is already
    // posted.
    if (isProcessing || runScheduled) return;
    runScheduled = true;
    runLater(this, [this] {
        runScheduled = false;
        run();
    });
}

// Tests the rest synchronously, since a step still waiting in the event loop will find isRunning
// false and just close the chain.
void CollisionCalculatorExecutor4Object::stop() {
    if (isRunning && !pendingRects.empty()) {
        try {
            pass();
        } catch (const std::exception& e) {
            WbLog::log(QStringLiteral("FATAL ERROR in run() loop: ") + QString::fromUtf8(e.what()));
        }
    }
    isRunning = false;
}

void CollisionCalculatorExecutor4Object::addRect(const DirtyRect& r) {
    // The sixth rectangle finds five waiting: a running worker tests those five first, a stopped
    // one drops the newcomer and keeps the five for start().
    if (static_cast<int>(pendingRects.size()) >= kMaxPendingRects) {
        // Rather than drop a stretch of the eraser's path, test what is queued now.
        if (!isRunning) return;
        try {
            pass();
        } catch (const std::exception& e) {
            WbLog::log(QStringLiteral("FATAL ERROR in run() loop: ") + QString::fromUtf8(e.what()));
            // pass() has already taken out the rectangle that threw; those behind it are dropped
            // too, so that the queue stays within its limit.
            pendingRects.clear();
        }
    }
    // Each rectangle is kept as given: a union would either lose an older rectangle or cover
    // ground the eraser never passed over.
    pendingRects.push_back(r);
    lastRect = r;
    if (isRunning && !isProcessing) start();
}

void CollisionCalculatorExecutor4Object::run() {
    if (isProcessing) return;
    isProcessing = true;
    step();
}

// One turn of the chain: empty the queue, then post the next turn. A turn that finds nothing
// queued, or the worker stopped, ends the chain, and a later addRect() or start() begins another.
void CollisionCalculatorExecutor4Object::step() {
    if (isRunning && !pendingRects.empty()) {
        try {
            pass();
        } catch (const std::exception& e) {
            WbLog::log(QStringLiteral("FATAL ERROR in run() loop: ") + QString::fromUtf8(e.what()));
            // The failing rectangle has already left the queue, so the restart in finishLoop()
            // goes on with the next one instead of failing on the same one forever.
            finishLoop();
            return;
        }
        if (isRunning) {
            // Yield so painting and input go on before the next look at the queue.
            runLater(this, [this] { step(); });
            return;
        }
    }
    finishLoop();
}

void CollisionCalculatorExecutor4Object::finishLoop() {
    // Cleared first, because start() posts nothing while it is set.
    isProcessing = false;
    if (isRunning && !pendingRects.empty()) {
        WbLog::log("INFO: Forcing restart after cleanup due to pending Rects.");
        start();
    }
}

void CollisionCalculatorExecutor4Object::pass() {
    while (!pendingRects.empty()) {
        const DirtyRect r = pendingRects.front();
        pendingRects.pop_front();
        if (r.isEmpty()) continue;
        _calculateRectHitWithIndexing(r);
    }
    lastRect.reset();
}

bool CollisionCalculatorExecutor4Object::isLocalAuthor(const FGraphic& g, const QString& localNumber) {
    return g.userInfo && !g.userInfo->veskNumber.isEmpty() && g.userInfo->veskNumber == localNumber;
}

void CollisionCalculatorExecutor4Object::_calculateRectHitWithIndexing(const DirtyRect& r) {
    const QString u = localUserNumber();
    // Entries in the order first met; a graphic filed twice (a trace given twice) counts once, by its
    // first entry, as a walk over the list would find it.
    std::vector<std::uint32_t> candidates;
    QSet<const FGraphic*> seen;
    // A rectangle from x 90 to 110 and y 10 to 30 looks in columns 0 and 1 of row 0. A graphic
    // lying across both cells is met twice, which the set also absorbs.
    for (long long i = cellFloor(r.left); i < cellCeil(r.right); ++i) {
        for (long long j = cellFloor(r.top); j < cellCeil(r.bottom); ++j) {
            const auto it = spatialCache.find({i, j});
            if (it == spatialCache.end()) continue;
            for (const std::uint32_t k : it->second) {
                const FGraphic* g = entryAt(k).get();
                if (seen.contains(g)) continue;
                seen.insert(g);
                candidates.push_back(k);
            }
        }
    }
    for (const std::uint32_t k : candidates) {
        if (isLocalAuthor(*entryAt(k), u)) _performPreciseCollisionCheck(k, r);
    }
}

void CollisionCalculatorExecutor4Object::_performPreciseCollisionCheck(size_t entry, const DirtyRect& r) {
    const FGraphicPtr& g = entryAt(entry);
    // Each kind answers with its own rectangle test; a graphic whose class does not match its
    // type id (or any other kind) is never hit.
    bool hit = false;
    switch (g->getType()) {
        case FGraphicType::typeTrace:
            _dealTraceCollision(entry, r);
            return;
        case FGraphicType::typeLine:
        case FGraphicType::typeArrowLine:
            hit = rectTest<SegmentGraphic>(
                g, [&](const SegmentGraphic& s) { return s.isTouchRectIntersectWithLine(r); });
            break;
        case FGraphicType::typeCircle:
            hit = rectTest<FGraphicCircle>(g, [&](const FGraphicCircle& c) { return c.intersectRegion(r); });
            break;
        case FGraphicType::typeTriangle:
            hit = rectTest<FGraphicTriangle>(g,
                                             [&](const FGraphicTriangle& t) { return t.intersectRegion(r); });
            break;
        case FGraphicType::typeQuadrilateral:
            hit = rectTest<FGraphicQuadrilateral>(
                g, [&](const FGraphicQuadrilateral& q) { return q.intersectRegion(r); });
            break;
        case FGraphicType::typePentagon:
            hit = rectTest<FGraphicPentagon>(g,
                                             [&](const FGraphicPentagon& p) { return p.intersectRegion(r); });
            break;
        case FGraphicType::typeCapsuleRect:
            hit = rectTest<FGraphicCapsule>(
                g, [&](const FGraphicCapsule& c) { return c.isTouchRectIntersectWithLine(r); });
            break;
        case FGraphicType::typeHexagon:
            hit = rectTest<FGraphicHexagon>(
                g, [&](const FGraphicHexagon& h) { return h.isTouchRectIntersectWithLine(r); });
            break;
        case FGraphicType::typeText:
            hit = rectTest<FGraphicText>(g, [&](const FGraphicText& t) { return t.intersectRegion(r); });
            break;
        default:
            break;
    }
    if (hit) dealDeleteObject(g);
}

void CollisionCalculatorExecutor4Object::_dealTraceCollision(size_t entry, const DirtyRect& r) {
    // A plain list carries no points for its traces, so they cannot be hit in that form.
    if (!mapForm) return;
    const FGraphicPtr& g = (*tracePoints)[entry].first;
    const std::vector<QPointF>* points = &(*tracePoints)[entry].second;
    if (points->empty()) return;
    if (!isLocalAuthor(*g, localUserNumber())) return;
    // Sharing a 100-pixel cell does not mean the two meet; this spares scaling the points of a
    // distant trace.
    if (!g->getBound().overlaps(r)) return;
    const QSizeF size = g->canvasSize();
    const double w = size.width(), h = size.height();
    std::vector<QPointF> px;
    px.reserve(points->size());
    // Points are scaled to the canvas: (0.5, 0.2) on 1000 by 500 becomes (500, 100), which a
    // rectangle from 480 to 520 across and 90 to 110 down contains. The right and bottom edges do
    // not count as inside.
    for (const QPointF& p : *points) {
        const QPointF q(p.x() * w, p.y() * h);
        if (r.left <= q.x() && q.x() < r.right && r.top <= q.y() && q.y() < r.bottom) {
            dealDeleteObject(g);
            return;
        }
        px.push_back(q);
    }
    // No sample lies inside, yet two neighbours may stand on either side of the rectangle, as
    // after a fast stroke. A trace of one point has no segment to test.
    for (size_t k = 0; k + 1 < px.size(); ++k) {
        if (lineIntersectsRect(px[k], px[k + 1], r)) {
            dealDeleteObject(g);
            return;
        }
    }
}

// Looks at the four sides only, so a segment wholly inside gives false; _dealTraceCollision()
// covers that case by testing the points first.
bool CollisionCalculatorExecutor4Object::lineIntersectsRect(const QPointF& a, const QPointF& b,
                                                            const DirtyRect& r) {
    const QPointF tl(r.left, r.top), tr(r.right, r.top), br(r.right, r.bottom), bl(r.left, r.bottom);
    return linesIntersect(a, b, tl, tr) || linesIntersect(a, b, tr, br) || linesIntersect(a, b, br, bl) ||
           linesIntersect(a, b, bl, tl);
}

// Cross product whose sign tells on which side of the line a-b the point c lies: for a (0, 0) and
// b (10, 0), c (5, 3) gives -30, c (5, -3) gives 30, and a point on the line gives 0.
double CollisionCalculatorExecutor4Object::_direction(const QPointF& a, const QPointF& b, const QPointF& c) {
    return (c.x() - a.x()) * (b.y() - a.y()) - (b.x() - a.x()) * (c.y() - a.y());
}

// True when the ends of each segment lie strictly on opposite sides of the other. For (0, 0)-(10,
// 10) and (0, 10)-(10, 0) the four values are 100, -100, -100 and 100, so they cross; a zero, as
// when an end just touches, gives false.
bool CollisionCalculatorExecutor4Object::linesIntersect(const QPointF& p1, const QPointF& p2,
                                                        const QPointF& p3, const QPointF& p4) {
    const double d1 = _direction(p3, p4, p1);
    const double d2 = _direction(p3, p4, p2);
    const double d3 = _direction(p1, p2, p3);
    const double d4 = _direction(p1, p2, p4);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Hides on every call but records once per gid, so further rectangles over the same graphic add
// nothing to deletedGraphics. The page is held weakly; if it is gone, the graphic is still
// recorded and just its labels are skipped.
void CollisionCalculatorExecutor4Object::dealDeleteObject(const FGraphicPtr& g) {
    g->visible = false;
    if (deletedIds.contains(g->gid)) return;
    deletedIds.insert(g->gid);
    deletedGraphics.push_back(g);
    const auto p = page.lock();
    if (!p || !p->graphicManager) return;
    for (const FGraphicPtr& label : p->graphicManager->nameLabels) {
        if (label->targetGid != g->gid) continue;
        label->visible = false;
        if (deletedIds.contains(label->gid)) continue;
        deletedIds.insert(label->gid);
        deletedGraphics.push_back(label);
    }
}

std::vector<FGraphicPtr> CollisionCalculatorExecutor4Object::getDeletedGraphics() const {
    return deletedGraphics;
}

std::vector<FGraphicPtr> CollisionCalculatorExecutor4Object::getBlockGraphic() const { return {}; }
