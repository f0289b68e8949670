/*
 * Runs one eraser stroke in two halves: the pointer handlers queue rectangles and centres and post
 * a message, and the update methods do the work. updateStart sorts the page's visible graphics
 * into groups and starts a worker on each, updateDoing drains the queue into them, updateEnd stops
 * them, and updateRectErasure collects their hits into erasedGraphics and createdGraphics before
 * destroying them. That order must hold, since the workers exist only between updateStart and
 * updateRectErasure. Undo and redo then work from the two lists alone. The queue both halves share
 * is changed under actionLock.
 */
#include "action/f_action_rect_erasure.h"

#include <cmath>
#include <limits>

#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_path_rect.h"
#include "graphic/f_graphic_round_rect.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/f_graphic_type.h"
#include "message/kiv_drawer_message_type.h"
#include "message/kiv_rect_erasure_msg.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "model/utils.h"
#include "page/f_page.h"

namespace {

// The kinds the shape worker tests with their own rectangle tests.
bool isShapeKind(int type) {
    // A visible graphic that is neither listed here nor a trace is handed to no worker, so the
    // eraser passes over it.
    switch (type) {
        case FGraphicType::typeLine:
        case FGraphicType::typeArrowLine:
        case FGraphicType::typeHexagon:
        case FGraphicType::typeCapsuleRect:
        case FGraphicType::typeCircle:
        case FGraphicType::typeTriangle:
        case FGraphicType::typeQuadrilateral:
        case FGraphicType::typePentagon:
        case FGraphicType::typeText:
            return true;
        default:
            return false;
    }
}

// Copies the points with the trace's transform already applied, so they can be compared directly
// with eraser rectangles. Anything that is not an FGraphicTrace gives an empty list.
std::vector<QPointF> tracePointsOf(const FGraphic& g) {
    std::vector<QPointF> points;
    if (const auto* trace = dynamic_cast<const FGraphicTrace*>(&g)) points = trace->transformedPointList();
    return points;
}

}  // namespace

FActionRectErasure::FActionRectErasure(const std::shared_ptr<FPage>& p)
    : FAction(p),
      eraserCursor(std::make_shared<FGraphicRoundRect>()),
      erasedArea(std::make_shared<FGraphicPathRect>()) {
    sendToRemote = true;
    // Same size as the defaults of eraserWidth and eraserHeight; the three places have to change
    // together.
    eraserCursor->setRect(QRectF(0, 0, 70, 50));
    eraserCursor->rectDrawer.paint = WbPaint::fill(QColor(150, 150, 150, 0));
    WbPaint area = WbPaint::fill(QColor(0, 0, 0, 0));
    // Source mode replaces the pixels underneath instead of blending with them. With the default
    // mode a fully transparent fill would leave them unchanged.
    area.blendMode = QPainter::CompositionMode_Source;
    erasedArea->singlePathDrawer.paint = area;
}

// The workers are QObjects whose scheduled passes die with them.
FActionRectErasure::~FActionRectErasure() = default;

void FActionRectErasure::sendKIVDrawerMessage(int type) {
    auto msg = std::make_shared<KIVRectErasureMsg>(type, self());
    // Without user info the action counts as local. A replay from the cache is marked remote as
    // well.
    msg->isRemote = userInfo ? (userInfo->isRemoteMode || userInfo->isCacheMsg) : false;
    requestDraw(msg);
}

namespace {
// A size the int fields can hold; anything else (not finite, out of range) keeps the old one, as a
// cast of it would be undefined.
int truncatedOr(double v, int old) {
    // Truncating before the range test makes the limits exact: 2147483647.5 becomes 2147483647 and
    // passes, 2147483648 keeps the old size. A plain 70.9 gives 70.
    const double t = std::trunc(v);
    if (!std::isfinite(t) || t < static_cast<double>(std::numeric_limits<int>::min()) ||
        t > static_cast<double>(std::numeric_limits<int>::max())) {
        return old;
    }
    return static_cast<int>(t);
}
}  // namespace

void FActionRectErasure::setErasureSize(double width, double height) {
    actionLock.synchronized([&] {
        // Each side falls back on its own, so a bad width does not discard a good height.
        eraserWidth = truncatedOr(width, eraserWidth);
        eraserHeight = truncatedOr(height, eraserHeight);
    });
}

DirtyRect FActionRectErasure::eraserRectAt(QPointF c) const {
    return DirtyRect::centered(c, eraserWidth, eraserHeight);
}

QPointF FActionRectErasure::toCanvas(QPointF windowPoint) {
    const auto& gdm = GlobalDataManager::instance();
    // A window point (300, 200) with a canvas offset of (100, 50) becomes (200, 150).
    return windowPoint - QPointF(gdm.canvasOffsetX, gdm.canvasOffsetY);
}

DirtyRect FActionRectErasure::cursorRect() const {
    if (!eraserCursor || !eraserCursor->rect) return {};
    return DirtyRect::fromRect(*eraserCursor->rect);
}

void FActionRectErasure::forEachWorker(const std::function<void(Worker&)>& fn) {
    for (auto* worker :
         {traceExecutorA.get(), traceExecutorB.get(), traceExecutorC.get(), shapeExecutor.get()}) {
        // The pointers are null before updateStart and again after updateRectErasure; calls at
        // those times do nothing.
        if (worker) fn(*worker);
    }
}

void FActionRectErasure::onStart(const FActionArg& arg) {
    const QPointF* point = std::any_cast<QPointF>(&arg);
    // An argument of another type is ignored completely: nothing is queued and no message goes
    // out.
    if (!point) return;
    const QPointF c = toCanvas(*point);
    actionLock.synchronized([&] {
        const DirtyRect r = eraserRectAt(c);
        eraserRects.append(r);
        eraserPoints.append(c);
        eraserCursor->setRect(r.toRectF());
        lastEraserPoint = c;
    });
    sendKIVDrawerMessage(KIVDrawerMessageType::recterasure_start);
}

void FActionRectErasure::onDoing(const FActionArg& arg) {
    const QPointF* point = std::any_cast<QPointF>(&arg);
    if (!point) return;
    const QPointF c = toCanvas(*point);
    // The distance is taken from the last accepted centre, not the last event, so slow movement
    // still adds up: in steps of 2 px along a line, 2 and 4 are dropped and 6 is accepted.
    if (lastEraserPoint && Utils::distanceOf(*lastEraserPoint, c) < kMinStep) return;
    lastEraserPoint = c;
    actionLock.synchronized([&] {
        eraserRects.append(eraserRectAt(c));
        eraserPoints.append(c);
    });
    sendKIVDrawerMessage(KIVDrawerMessageType::recterasure_doing);
}

void FActionRectErasure::onEnd(const FActionArg&) {
    sendKIVDrawerMessage(KIVDrawerMessageType::recterasure_end);
    sendKIVDrawerMessage(KIVDrawerMessageType::receerasure_drawnecreat);
}

// A replay has no pointer events, so it goes straight to the two closing messages.
void FActionRectErasure::onAsync(const FActionArg& arg) { onEnd(arg); }
void FActionRectErasure::onUndo() { sendKIVDrawerMessage(KIVDrawerMessageType::recterasure_undo); }
void FActionRectErasure::onRedo() { sendKIVDrawerMessage(KIVDrawerMessageType::recterasure_redo); }

void FActionRectErasure::constructGraphics() {
    Worker::TracePoints a, b, c;
    std::vector<FGraphicPtr> shapes;
    if (const auto p = getPage(); p && p->graphicManager) {
        // The traces are spread over three workers by their position among the visible graphics.
        int n = 0;
        // The position n counts each visible graphic, not only traces. For trace, line, trace,
        // trace the traces have n = 0, 2 and 3 and go to C, B and C, while A stays empty.
        for (const FGraphicPtr& g : p->graphicManager->drawingList) {
            if (!g->visible) continue;
            const int type = g->getType();
            if (type == FGraphicType::typeTrace) {
                Worker::TracePoints& group = n % 3 == 0 ? c : n % 3 == 1 ? a : b;
                group.emplace_back(g, tracePointsOf(*g));
            } else if (isShapeKind(type)) {
                shapes.push_back(g);
            }
            ++n;
        }
    }
    // Without a page or graphic manager all four groups are still made, just empty, so the workers
    // get valid pointers.
    traceGroupA = std::make_shared<const Worker::TracePoints>(std::move(a));
    traceGroupB = std::make_shared<const Worker::TracePoints>(std::move(b));
    traceGroupC = std::make_shared<const Worker::TracePoints>(std::move(c));
    shapeGraphics = std::make_shared<const std::vector<FGraphicPtr>>(std::move(shapes));
}

std::optional<DirtyRect> FActionRectErasure::updateStart() {
    // Must come first: the workers below take the groups as they are at construction.
    constructGraphics();
    const auto p = getPage();
    traceExecutorA = std::make_unique<Worker>(traceGroupA, p);
    traceExecutorA->start();
    traceExecutorB = std::make_unique<Worker>(traceGroupB, p);
    traceExecutorB->start();
    traceExecutorC = std::make_unique<Worker>(traceGroupC, p);
    traceExecutorC->start();
    shapeExecutor = std::make_unique<Worker>(shapeGraphics, p);
    shapeExecutor->start();
    if (!eraserRects.isEmpty()) {
        const DirtyRect last = eraserRects.back();
        // Handing over the newest rectangle now lets a press without any movement erase too. It
        // also stays queued, so the next updateDoing still adds it to erasedArea.
        forEachWorker([&](Worker& w) { w.addRect(last); });
    }
    return std::nullopt;
}

std::optional<DirtyRect> FActionRectErasure::updateDoing() {
    // Taken before the outline moves, so this is the place it is leaving.
    const DirtyRect r = cursorRect().grown(5);
    actionLock.synchronized([&] {
        // Leaves only the locked section; the method still returns the outline's rectangle for
        // repainting.
        if (eraserPoints.isEmpty()) return;
        const QPointF last = eraserPoints.back();
        // The outline's own place is erased as it is; the 5 px margin is only for the repaint, so
        // nothing beyond the eraser's edge is hit.
        eraserRects.append(cursorRect());
        dirtyTotal = uniteDirty(dirtyTotal, r);
        // The queue is copied and emptied within one locked section, so a rectangle is neither
        // handed over twice nor lost to an onDoing that arrives in between.
        const QList<DirtyRect> rects = eraserRects;
        eraserRects.clear();
        eraserPoints.clear();
        for (const DirtyRect& rect : rects) {
            erasedArea->rects.append(rect.toRectF());
            dirtyTotal = uniteDirty(dirtyTotal, rect);
            forEachWorker([&](Worker& w) { w.addRect(rect); });
        }
        // The outline jumps to the newest centre; centres skipped on the way are still covered by
        // their own rectangles.
        eraserCursor->setRect(eraserRectAt(last).toRectF());
    });
    return r;
}

std::optional<DirtyRect> FActionRectErasure::updateEnd() {
    // The workers outlive this method because updateRectErasure still has to read their hits.
    actionLock.synchronized([&] { eraserPoints.clear(); });
    // Each worker tests what it was handed before it stops (see Worker::stop).
    forEachWorker([](Worker& w) { w.stop(); });
    const DirtyRect r = cursorRect().grown(5);
    dirtyTotal = uniteDirty(dirtyTotal, r);
    return r;
}

std::optional<DirtyRect> FActionRectErasure::updateRectErasure() {
    const bool local = !userInfo || !userInfo->isRemoteMode;
    if (local) {
        // A local erasure rebuilds both lists from the workers. In remote mode they are left as
        // they were filled beforehand, because they carry the peer's result.
        erasedGraphics.clear();
        createdGraphics.clear();
        for (auto* worker :
             {traceExecutorA.get(), traceExecutorB.get(), traceExecutorC.get(), shapeExecutor.get()}) {
            if (!worker) continue;
            for (const FGraphicPtr& g : worker->getDeletedGraphics()) {
                // The workers report separately, so a graphic named by more than one of them must
                // be listed once.
                if (!erasedGraphics.contains(g)) erasedGraphics.append(g);
            }
        }
        for (auto* worker : {traceExecutorA.get(), traceExecutorB.get(), traceExecutorC.get()}) {
            if (!worker) continue;
            for (const FGraphicPtr& g : worker->getBlockGraphic()) createdGraphics.append(g);
        }
    }
    // Any pass still scheduled dies with its worker. The groups go with them: nothing reads them
    // again, and the erasure, kept in the history, would hold the points of the whole page.
    traceExecutorA.reset();
    traceExecutorB.reset();
    traceExecutorC.reset();
    shapeExecutor.reset();
    traceGroupA.reset();
    traceGroupB.reset();
    traceGroupC.reset();
    shapeGraphics.reset();

    const auto p = getPage();
    // A stroke that changed nothing is taken out of the action manager, so it does not remain as
    // an undo step without effect.
    if (erasedGraphics.isEmpty() && createdGraphics.isEmpty() && p && p->actionManager) {
        p->actionManager->removeAction(self());
    }
    // The same key must be used in showLists: unhideBy there lifts what was hidden under it here.
    for (const FGraphicPtr& g : erasedGraphics) g->hideBy(hiderKey);

    std::optional<DirtyRect> area;
    for (const FGraphicPtr& g : createdGraphics) {
        const DirtyRect b = g->getBound();
        if (!b.isZero()) area = uniteDirty(area, b);
        if (p && p->graphicManager) p->graphicManager->addGraphic(g);
    }
    for (const FGraphicPtr& g : erasedGraphics) {
        const DirtyRect b = g->getBound();
        if (!b.isZero()) area = uniteDirty(area, b);
    }
    if (!area) return std::nullopt;
    if (!dirtyTotal) return area;
    // Joins the bounds of the changed graphics with the whole path swept by the eraser, plus 5 px.
    // The total is then reset so a later call does not repaint that path again.
    const DirtyRect result = area->united(dirtyTotal->grown(5));
    dirtyTotal.reset();
    return result;
}

// The two lists always swap together: undo passes (false, true) to withdraw the created graphics
// and show the erased ones, redo passes the reverse. Graphics stay in the lists either way, so the
// pair can be repeated. The result covers the nonzero bounds of both lists plus 5 px, or is
// nothing when there is nothing to repaint.
std::optional<DirtyRect> FActionRectErasure::showLists(bool createdVisible, bool erasedVisible) {
    if (createdGraphics.isEmpty() && erasedGraphics.isEmpty()) return std::nullopt;
    std::optional<DirtyRect> area;
    for (const FGraphicPtr& g : createdGraphics) {
        g->setCreationApplied(createdVisible);
        const DirtyRect b = g->getBound();
        if (!b.isZero()) area = uniteDirty(area, b);
    }
    for (const FGraphicPtr& g : erasedGraphics) {
        if (erasedVisible) {
            g->unhideBy(hiderKey);
        } else {
            g->hideBy(hiderKey);
        }
        const DirtyRect b = g->getBound();
        if (!b.isZero()) area = uniteDirty(area, b);
    }
    if (!area) return std::nullopt;
    return area->grown(5);
}

std::optional<DirtyRect> FActionRectErasure::updateUndo() { return showLists(false, true); }
std::optional<DirtyRect> FActionRectErasure::updateRedo() { return showLists(true, false); }
