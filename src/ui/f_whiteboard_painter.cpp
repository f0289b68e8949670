#include "ui/f_whiteboard_painter.h"

#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "action/f_action.h"
#include "action/f_action_copy.h"
#include "action/f_action_draw_text.h"
#include "action/f_action_draw_trace.h"
#include "action/f_action_manager.h"
#include "action/f_action_modify_graphic.h"
#include "action/f_action_rect_erasure.h"
#include "action/f_action_transform_graphic.h"
#include "action/shape_drawing_action.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_copy_msg.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/kiv_drawer_send_action_msg.h"
#include "message/kiv_page_msg.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"
#include "platform/scheduler.h"
#include "platform/wb_log.h"
#include "platform/wb_paint.h"
#include "ui/banded_canvas_painter.h"
#include "ui/whiteboard_screen_interface.h"

namespace {

bool isType(const FGraphicPtr& g, int type) { return g && g->getType() == type; }
bool isTrace(const FGraphicPtr& g) { return isType(g, FGraphicType::typeTrace); }
bool isEraserArea(const FGraphicPtr& g) { return isType(g, FGraphicType::typePathRect); }
bool isEraserShape(const FGraphicPtr& g) { return isType(g, FGraphicType::typeRoundRect); }

bool isLabel(const FGraphicPtr& g) { return g->kind == FGraphic::kindNameLabel; }

// What every re-recording of the content picture leaves out. A shape still being drawn sits in the
// drawing list, but its own steps paint it live over the content; recorded into the content it
// would stay there as a ghost once it moves on, and be painted twice once it ends.
bool staysOutOfContent(const FGraphic& g) { return g.kind == FGraphic::kindNameLabel || g.inProgress; }

// Whether the graphic's bound meets `area` (closed edges); a bound that is not finite may paint
// anywhere.
bool mayPaintInto(const FGraphic& g, const DirtyRect& area) {
    const DirtyRect b = g.getBound();
    if (!std::isfinite(b.left + b.top + b.right + b.bottom)) return true;
    return b.left <= area.right && area.left <= b.right && b.top <= area.bottom && area.top <= b.bottom;
}

// FGraphic::draw skips hidden graphics, so drawing a list draws exactly its visible graphics. Name
// labels are left out: they are painted once, over everything, at the end of every frame.
void drawList(QPainter& canvas, const FGraphicListRef& list, bool skipInProgress = false) {
    if (!list) return;
    for (const auto& g : *list) {
        if (!g || isLabel(g) || (skipInProgress && staysOutOfContent(*g))) continue;
        g->draw(canvas);
    }
}

// Graphics found through the spatial index are many: painted in bands.
void paintMeeting(QPainter& canvas, const std::vector<FGraphic*>& meeting, bool indexed) {
    if (indexed) {
        BandedCanvasPainter::paint(canvas, meeting);
        return;
    }
    for (FGraphic* g : meeting) g->draw(canvas);
}

void clearCanvas(QPainter& canvas, const QSizeF& size) {
    // Whole pixels: a canvas with a fractional side has a last row that is only partly covered, and
    // a clear of part of it would leave some of the last frame there.
    WbPaint::clear(canvas, QRectF(QRectF(QPointF(0, 0), size).toAlignedRect()));
}

QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// The graphics whose geometry a drawer step of the action may have changed.
QList<FGraphicPtr> geometryOf(const std::shared_ptr<FAction>& action) {
    if (!action) return {};
    if (const auto* a = dynamic_cast<const ShapeDrawingAction*>(action.get())) return {a->graphic};
    if (const auto* a = dynamic_cast<const FActionDrawText*>(action.get())) return {a->graphic};
    if (const auto* a = dynamic_cast<const FActionDrawTrace*>(action.get())) return {a->graphic};
    if (const auto* a = dynamic_cast<const FActionTransformGraphic*>(action.get())) return a->graphics;
    if (const auto* a = dynamic_cast<const FActionModifyGraphic*>(action.get())) return a->graphics;
    if (const auto* a = dynamic_cast<const FActionCopy*>(action.get())) return a->copies;
    if (const auto* a = dynamic_cast<const FActionRectErasure*>(action.get())) return a->createdGraphics;
    return {};
}

std::vector<std::shared_ptr<FAction>> actionsOf(const KIVDrawerMessage& message) {
    if (const auto* m = dynamic_cast<const KIVDrawerDrawTraceMsg*>(&message)) return m->actions;
    if (const auto* m = dynamic_cast<const KIVCopyMsg*>(&message)) return m->actions;
    if (auto action = message.getAction()) return {action};
    return {};
}

}  // namespace

FWhiteBoardPainter::FWhiteBoardPainter(FRedrawModelPtr model) : redrawModel(std::move(model)) {
    makeDrawers();
}

FWhiteBoardPainter::~FWhiteBoardPainter() = default;

void FWhiteBoardPainter::setWhiteboardStatus(WhiteboardScreenInterface* status) {
    whiteboardStatus = status;
    messageQueue = makeMessageQueue();
    messageQueue->startReading();
}

std::unique_ptr<FSimpleMessageQueue> FWhiteBoardPainter::makeMessageQueue() {
    return std::make_unique<FSimpleMessageQueue>(
        [this] { onStart(); }, [this](const KIVDrawerMessagePtr& message) { onDoingMessage(message); });
}

void FWhiteBoardPainter::onStart() {
    const QSizeF size = whiteboardStatus ? whiteboardStatus->getCanvasSize() : QSizeF(0, 0);
    const double dpr = whiteboardStatus ? whiteboardStatus->getDevicePixelRatio() : 1.0;
    // A full redraw happens on every page change and background change: keep the allocations of
    // same-sized layers (doingOnEnterDraw clears them) instead of allocating megabytes each time.
    const auto renew = [&](FSimpleDrawLayerPtr& layer) {
        if (layer && layer->sameGeometry(size.width(), size.height(), dpr)) return;
        layer = std::make_shared<FSimpleDrawLayer>(size.width(), size.height(), dpr);
    };
    renew(bgLayer);
    renew(contentLayer);
    renew(scratchLayer);
    doingOnEnterDraw();
}

void FWhiteBoardPainter::doingOnEnterDraw() {
    WbLog::log("---f doingOnEnterDraw");
    // Painted below with the rest of the page.
    unpaintedContent.clear();
    // A page paint in slices begins again; anything else in slices is superseded by this paint.
    const bool sliced =
        slicedContentRequested || (slicedContent && !slicedContent->ofWaiting && !slicedContent->ofRerecord);
    slicedContentRequested = false;
    if (slicedContent) finishSlicedContent();
    QPainter& background = bgLayer->getCanvas(true);
    clearCanvas(background, QSizeF(bgLayer->width, bgLayer->height));
    const auto page = getCurrentPage();
    // At the layer's own size: the layers follow the screen's canvas, which may have its size
    // before this painter's first resize gives it one.
    if (page && page->bgDrawable) {
        page->bgDrawable->draw(background, QSizeF(bgLayer->width, bgLayer->height));
    }
    // Before any graphic is filed or painted: a resize or a page change may have left bounds,
    // hidden graphics' too, in other pixels.
    if (page) page->fitGraphicsToCanvas();
    contentManager = page ? page->graphicManager : nullptr;
    contentFilings = page && page->graphicManager ? page->graphicManager->filings : 0;
    const qsizetype graphics = page && page->graphicManager ? page->graphicManager->drawingList.size() : 0;
    // What the content records of the page (hidden graphics paint nothing).
    std::vector<FGraphic*> recorded;
    if (const auto list = FActionNormalDrawer::drawingListOf(page)) {
        recorded.reserve(static_cast<std::size_t>(list->size()));
        for (const auto& g : *list) {
            if (g && g->visible && !staysOutOfContent(*g)) recorded.push_back(g.get());
        }
    }
    // A big page whose content picture can go on being shown is re-recorded in slices behind it.
    const bool behind = !sliced && contentLayer->holdsPicture() && rerecordsInSlices(recorded.size());
    if (!behind) {
        QPainter& content = contentLayer->getCanvas(true);
        clearCanvas(content, QSizeF(contentLayer->width, contentLayer->height));
        content.drawImage(QPointF(0, 0), bgLayer->getImage());
    }
    if (sliced && graphics >= kMinGraphicsForSlices) {
        // Begun (or begun again, at a new size) from the background; the graphics follow in slices.
        slicedContent = std::make_unique<SlicedContent>();
        slicedContent->page = page;
        slicedContent->length = graphics;
        if (messageQueue) messageQueue->pause();
        contentLayer->getImage();
        return;
    }
    if (page && page->graphicManager) {
        // Every full redraw files the page's graphics afresh, whatever changed them meanwhile.
        page->graphicManager->spatialIndex.rebuild(page->graphicManager->drawingList);
        if (behind) {
            if (beginSlicedRerecord(std::nullopt, recorded, page->graphicManager->drawingList)) return;
            QPainter& content = contentLayer->getCanvas(true);
            clearCanvas(content, QSizeF(contentLayer->width, contentLayer->height));
            content.drawImage(QPointF(0, 0), bgLayer->getImage());
        }
        BandedCanvasPainter::paint(contentLayer->getCanvas(true), recorded);
        return;  // completed by the next read of the content layer
    }
    WbLog::log("---f doingOnEnterDraw  graphics 空");
    contentLayer->getImage();
}

RepaintTaskSink* FWhiteBoardPainter::getRepaintTaskSink() { return whiteboardStatus; }

void FWhiteBoardPainter::paintNextContentInSlices(bool on) { slicedContentRequested = on; }

void FWhiteBoardPainter::finishSlicedContent() {
    slicedContent.reset();
    if (messageQueue) messageQueue->resume();
}

qsizetype FWhiteBoardPainter::SlicedContent::sliceLength(double budgetUs) const {
    qsizetype wanted = 256;
    if (usPerGraphic > 0) wanted = qsizetype(std::max(0.0, budgetUs) / usPerGraphic);
    return std::clamp<qsizetype>(wanted, 64, std::max<qsizetype>(256, 2 * lastCount));
}

void FWhiteBoardPainter::SlicedContent::measured(qsizetype count, double tookUs) {
    lastCount = count;
    if (count > 0) usPerGraphic = std::max(0.05, tookUs / double(count));
}

bool FWhiteBoardPainter::paintContentSlice(std::chrono::steady_clock::time_point deadline) {
    if (!slicedContent) return !slicedContentRequested;
    if (slicedContent->ofWaiting || slicedContent->ofRerecord) {
        paintUnpaintedContent(deadline);
        return !slicedContent && !slicedContentRequested;
    }
    SlicedContent& work = *slicedContent;
    const auto page = work.page.lock();
    if (!page || page != getCurrentPage() || !page->graphicManager || !contentLayer) {
        // The page left the screen: whatever shows now had its own full paint.
        finishSlicedContent();
        return true;
    }
    const auto& list = page->graphicManager->drawingList;
    if (list.size() != work.length) {
        // Something changed the list under the paint (nothing should while the messages wait):
        // one ordinary full redraw puts the picture and the index right.
        finishSlicedContent();
        if (whiteboardStatus) whiteboardStatus->setupRedrawCallback();
        return true;
    }
    auto& index = page->graphicManager->spatialIndex;
    const auto start = std::chrono::steady_clock::now();
    const double budgetUs = std::chrono::duration<double, std::micro>(deadline - start).count();
    const qsizetype last = work.next;
    const qsizetype end = std::min(list.size(), work.next + work.sliceLength(budgetUs));
    std::vector<FGraphic*> recorded;
    recorded.reserve(static_cast<std::size_t>(end - work.next));
    for (qsizetype i = work.next; i < end; ++i) {
        const auto& g = list[i];
        if (!g) continue;
        // Filed again in drawing order: what a full paint's rebuild of the index gives.
        index.insert(g);
        if (!staysOutOfContent(*g)) recorded.push_back(g.get());
    }
    BandedCanvasPainter::paint(contentLayer->getCanvas(true), recorded);
    contentLayer->getImage();
    work.measured(end - last,
                  std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    work.next = end;
    if (work.next < list.size()) return false;
    finishSlicedContent();
    return true;
}

void FWhiteBoardPainter::requestDraw(const KIVDrawerMessagePtr& message) {
    if (messageQueue) {
        messageQueue->addToQueue(message);
    }
}

void FWhiteBoardPainter::updateClearItemStatus() {
    requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::update_clear_item_status));
}

void FWhiteBoardPainter::updateUndoRedoItemStatus() {
    requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::update_undo_redo_item_status));
}

void FWhiteBoardPainter::updateUndoRedoItemStatusByForce() {
    requestDraw(
        std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::update_undo_redo_item_status_by_force));
}

void FWhiteBoardPainter::relayoutDrawer() {
    requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::resize_layer,
                                                   std::make_shared<ResizeLayerData>()));
}

void FWhiteBoardPainter::addDrawer(std::unique_ptr<FActionNormalDrawer> drawer) {
    if (drawer) {
        drawers.push_back(std::move(drawer));
    }
}

FSimpleDrawLayer* FWhiteBoardPainter::getContentLayer() {
    paintUnpaintedContent();
    return contentLayer.get();
}

FSimpleDrawLayer* FWhiteBoardPainter::getContentLayerForFrame() {
    paintUnpaintedContent(std::chrono::steady_clock::now() + kFrameSliceBudget);
    return contentLayer.get();
}

void FWhiteBoardPainter::recordIntoContent(const std::vector<FGraphicPtr>& graphics) {
    // Nothing before the layers exist: the first full paint records the page.
    if (!contentLayer) return;
    for (const FGraphicPtr& g : graphics) {
        if (g && g->kind != FGraphic::kindNameLabel) unpaintedContent.push_back(g);
    }
}

bool FWhiteBoardPainter::recordNewIntoContent(const std::shared_ptr<FPage>& page,
                                              const std::vector<FGraphicPtr>& graphics) {
    // A page painted in slices holds only part of what was filed before it began.
    if (!contentLayer || !page || !page->graphicManager || page != getCurrentPage() ||
        slicedContentRequested || (slicedContent && !slicedContent->ofWaiting) ||
        contentManager.lock() != page->graphicManager) {
        return false;
    }
    // A full paint since a graphic was filed painted it already (its drawer step waited behind
    // the paint), and so did an earlier recording of the same graphics.
    std::uint64_t newest = contentFilings;
    for (const FGraphicPtr& g : graphics) {
        if (!g) continue;
        if (g->filedAt <= contentFilings) return false;
        newest = std::max(newest, g->filedAt);
    }
    recordIntoContent(graphics);
    contentFilings = newest;
    return true;
}

void FWhiteBoardPainter::paintUnpaintedContent(std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (slicedContent && slicedContent->ofRerecord) {
        paintRerecordSlice(deadline);
        // Graphics recorded after the re-record began paint over it once it is in.
        if (slicedContent) return;
    }
    SlicedContent* work = slicedContent && slicedContent->ofWaiting ? slicedContent.get() : nullptr;
    const auto from = unpaintedContent.cbegin() + (work ? work->next : 0);
    const qsizetype waiting = unpaintedContent.cend() - from;
    if (waiting == 0) return;
    // In slices only while a screen asks for the frames that carry them.
    if (!contentLayer || !deadline || !getRepaintTaskSink() || (!work && waiting < kMinGraphicsForSlices)) {
        if (contentLayer) paintIntoContent(from, unpaintedContent.cend());
        unpaintedContent.clear();
        if (work) finishSlicedContent();
        return;
    }
    if (!work) {
        slicedContent = std::make_unique<SlicedContent>();
        work = slicedContent.get();
        work->ofWaiting = true;
        for (auto it = from; it != unpaintedContent.cend(); ++it) {
            if ((*it)->visible) work->area = uniteDirty(work->area, (*it)->getBound());
        }
        if (messageQueue) messageQueue->pause();
    }
    const auto start = std::chrono::steady_clock::now();
    const double budgetUs = std::chrono::duration<double, std::micro>(*deadline - start).count();
    const qsizetype count = std::min(waiting, work->sliceLength(budgetUs));
    paintIntoContent(from, from + count);
    work->measured(count,
                   std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    work->next += count;
    if (work->next < qsizetype(unpaintedContent.size())) {
        askFrameForWaiting();
        return;
    }
    unpaintedContent.clear();
    finishSlicedContent();
}

void FWhiteBoardPainter::askFrameForWaiting() {
    if (!slicedContent || slicedContent->frameAsked) return;
    slicedContent->frameAsked = true;
    // Not from within this frame: the screen clears its repaint fields when the frame ends.
    const std::weak_ptr<int> painter = alive;
    Scheduler::instance().afterNextFrame([this, painter] {
        if (painter.expired() || !slicedContent || !(slicedContent->ofWaiting || slicedContent->ofRerecord)) {
            return;
        }
        slicedContent->frameAsked = false;
        RepaintTaskSink* sink = getRepaintTaskSink();
        if (!sink) {
            paintUnpaintedContent();
            return;
        }
        // Where the rest paints; a frame with no area is a full one. A re-record's slices show
        // nothing new until the last: their frames repaint a pixel.
        std::vector<DirtyRect> areas;
        if (slicedContent->ofRerecord) {
            areas.push_back(DirtyRect(0, 0, 1, 1));
        } else if (slicedContent->area) {
            areas.push_back(*slicedContent->area);
        }
        sink->postRepaint(RedrawTask{.dirtyRects = std::move(areas),
                                     .drawerType = FDrawerType::end,
                                     .page = getCurrentPage()});
    });
}

bool FWhiteBoardPainter::rerecordsInSlices(std::size_t graphics) const {
    // Only while a screen asks for the frames that carry the slices and drawer messages can wait,
    // and one at a time.
    return graphics >= std::size_t(kMinGraphicsForSlices) && whiteboardStatus && messageQueue &&
           contentLayer && !slicedContent && !slicedContentRequested;
}

bool FWhiteBoardPainter::beginSlicedRerecord(std::optional<QRect> region, std::vector<FGraphic*>& graphics,
                                             const QList<FGraphicPtr>& held) {
    const QImage& content = contentLayer->getImage();
    auto work = std::make_unique<SlicedContent>();
    // Its memory is touched first by the slices that copy the background into it: a picture of
    // the canvas's size is thousands of pages, each a fault on first touch.
    work->picture = QImage(content.size(), content.format());
    if (work->picture.isNull()) {
        WbLog::log("---f no memory for a re-record in slices, painted at once");
        return false;
    }
    work->picture.setDevicePixelRatio(content.devicePixelRatio());
    work->ofRerecord = true;
    work->page = getCurrentPage();
    work->region = region;
    work->graphics = std::move(graphics);
    work->held = held;
    const QImage* background = bgLayer ? &bgLayer->getImage() : nullptr;
    if (!background || background->size() != content.size() || background->format() != content.format()) {
        work->picture.fill(Qt::transparent);
        if (background) {
            QPainter p(&work->picture);
            if (region) p.setClipRect(*region);
            p.drawImage(QPointF(0, 0), *background);
        }
        work->groundRows = work->picture.height();
    } else {
        work->groundEnd = work->picture.height();
        if (region) {
            // Only the rows the area shows are ever read.
            const double dpr = content.devicePixelRatio();
            work->groundRows = std::clamp(int(std::floor(region->top() * dpr)), 0, work->groundEnd);
            work->groundEnd = std::clamp(int(std::ceil((region->bottom() + 1) * dpr)), 0, work->groundEnd);
        }
    }
    WbLog::log(QStringLiteral("---f re-recording %1 graphics in slices").arg(work->graphics.size()));
    slicedContent = std::move(work);
    if (messageQueue) messageQueue->pause();
    askFrameForWaiting();
    return true;
}

void FWhiteBoardPainter::paintRerecordSlice(std::optional<std::chrono::steady_clock::time_point> deadline) {
    SlicedContent& work = *slicedContent;
    if (work.page.lock() != getCurrentPage() || !contentLayer || !contentLayer->holdsPicture() ||
        contentLayer->getImage().size() != work.picture.size()) {
        // The page or the canvas changed under it: whatever shows now had its own full paint.
        finishSlicedContent();
        return;
    }
    if (work.groundRows < work.groundEnd) {
        // The background painted over nothing is the background: its rows are copied, until the
        // deadline, before any graphic paints.
        const QImage& background = bgLayer->getImage();
        const auto line = std::size_t(work.picture.bytesPerLine());
        do {
            const int rows = std::min(64, work.groundEnd - work.groundRows);
            std::memcpy(work.picture.scanLine(work.groundRows), background.constScanLine(work.groundRows),
                        line * std::size_t(rows));
            work.groundRows += rows;
        } while (work.groundRows < work.groundEnd &&
                 (!deadline || std::chrono::steady_clock::now() < *deadline));
        if (work.groundRows < work.groundEnd) {
            askFrameForWaiting();
            return;
        }
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            askFrameForWaiting();
            return;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const auto total = qsizetype(work.graphics.size());
    qsizetype end = total;
    if (deadline) {
        const double budgetUs = std::chrono::duration<double, std::micro>(*deadline - start).count();
        end = std::min(total, work.next + work.sliceLength(budgetUs));
    }
    if (end > work.next) {
        const std::vector<FGraphic*> slice(work.graphics.begin() + work.next, work.graphics.begin() + end);
        // As the layer's own canvas paints.
        QPainter p(&work.picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (work.region) p.setClipRect(*work.region);
        BandedCanvasPainter::paint(p, slice);
    }
    work.measured(
        end - work.next,
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    work.next = end;
    if (work.next < total) {
        askFrameForWaiting();
        return;
    }
    QPainter& content = contentLayer->getCanvas(true);
    content.save();
    if (work.region) content.setClipRect(*work.region);
    content.setCompositionMode(QPainter::CompositionMode_Source);
    content.drawImage(QPointF(0, 0), work.picture);
    content.restore();
    contentLayer->getImage();
    std::vector<DirtyRect> areas;
    if (work.region) areas.push_back(DirtyRect::fromRect(QRectF(*work.region)));
    WbLog::log(QStringLiteral("---f re-recorded in slices"));
    finishSlicedContent();
    // The area shown at last, by a frame of its own after this one: this read may be within a
    // frame of a smaller area, whose repaint fields are cleared when it ends.
    const std::weak_ptr<int> painter = alive;
    Scheduler::instance().afterNextFrame([this, painter, areas = std::move(areas)] {
        if (painter.expired()) return;
        if (RepaintTaskSink* sink = getRepaintTaskSink()) {
            sink->postRepaint(
                RedrawTask{.dirtyRects = areas, .drawerType = FDrawerType::end, .page = getCurrentPage()});
        }
    });
}

std::vector<FGraphic*> FWhiteBoardPainter::meetingOf(const FGraphicListRef& list, const DirtyRect& region,
                                                     bool skipInProgress, bool* indexed) {
    if (indexed) *indexed = false;
    std::vector<FGraphic*> meeting;
    if (!list) return meeting;
    const auto page = getCurrentPage();
    FGraphicManager* manager = page ? page->graphicManager.get() : nullptr;
    if (manager && list.get() == &manager->drawingList) {
        auto& index = manager->spatialIndex;
        // Graphics filed behind the manager's back (tests fill the lists directly) are caught here.
        if (index.size() !=
            static_cast<std::size_t>(manager->drawingList.size() - manager->nameLabels.size())) {
            index.rebuild(manager->drawingList);
        }
        meeting = index.query(region);
        if (skipInProgress) std::erase_if(meeting, [](const FGraphic* g) { return staysOutOfContent(*g); });
        if (indexed) *indexed = true;
        return meeting;
    }
    for (const auto& g : *list) {
        if (!g || isLabel(g) || (skipInProgress && staysOutOfContent(*g)) || !g->visible) continue;
        if (mayPaintInto(*g, region)) meeting.push_back(g.get());
    }
    return meeting;
}

void FWhiteBoardPainter::paintIntoContent(std::vector<FGraphicPtr>::const_iterator from,
                                          std::vector<FGraphicPtr>::const_iterator to) {
    std::vector<FGraphic*> list;
    list.reserve(std::size_t(to - from));
    std::optional<DirtyRect> reach;
    for (auto it = from; it != to; ++it) {
        const FGraphicPtr& g = *it;
        if (!g->visible) continue;
        list.push_back(g.get());
        reach = uniteDirty(reach, g->getBound().grown(4));
    }
    if (list.empty()) return;
    // Pieces copy the rows they paint in and out: worth it for many graphics over an area that
    // is not much larger than what they cover (a stroke of a burst paints in about 20 us). A burst
    // often ends a row of strokes across the page, so the pieces may be thinner than a full
    // redraw's.
    constexpr BandedCanvasPainter::Choice kInPieces{.minGraphics = 32, .minRows = 8};
    constexpr double kMaxPixelsPerGraphic = 20000;
    const QRectF whole(0, 0, contentLayer->width, contentLayer->height);
    const QRect area = reach && std::isfinite(reach->left + reach->top + reach->right + reach->bottom)
                           ? reach->toRectF().toAlignedRect().intersected(whole.toAlignedRect())
                           : whole.toAlignedRect();
    const double dpr = contentLayer->devicePixelRatio();
    const double pixels = double(area.width()) * area.height() * dpr * dpr;
    QPainter& canvas = contentLayer->getCanvas(true);
    if (pixels <= kMaxPixelsPerGraphic * double(list.size())) {
        // The clip holds every pixel the graphics paint, so it changes none of them; fewer than
        // the choice's least are painted on this thread.
        canvas.save();
        canvas.setClipRect(area);
        BandedCanvasPainter::paint(canvas, list, 0, kInPieces);
        canvas.restore();
    } else {
        BandedCanvasPainter::paint(canvas, list, 1);
    }
    contentLayer->getImage();
}

std::shared_ptr<FPageManager> FWhiteBoardPainter::getPageManager() const {
    return whiteboardStatus ? whiteboardStatus->getPageManager() : nullptr;
}

std::shared_ptr<FPage> FWhiteBoardPainter::getCurrentPage() const {
    const auto manager = getPageManager();
    return manager ? manager->getActivePage() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Messages

bool FWhiteBoardPainter::isForAnotherPage(const KIVDrawerMessage& message) const {
    // Release and send act on the action itself; the availability updates act on the page selected
    // when they are handled, whatever page the posting action belongs to.
    switch (message.messageType) {
        case KIVDrawerMessageType::update_graphic:
        case KIVDrawerMessageType::send_remote_action:
        case KIVDrawerMessageType::update_clear_item_status:
        case KIVDrawerMessageType::update_undo_redo_item_status:
        case KIVDrawerMessageType::update_undo_redo_item_status_by_force:
            return false;
        default:
            break;
    }
    const auto action = message.getAction();
    if (!action) return false;
    const auto actionPage = action->getPage();
    const auto current = getCurrentPage();
    return actionPage && current && actionPage != current;
}

bool FWhiteBoardPainter::onDoingMessage(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return false;
    }
    // A page off screen may still be reached by its actions (a record applied while its page
    // was being switched): its drawers would paint its graphics into this page's layers.
    if (isForAnotherPage(*message)) {
        WbLog::log(QStringLiteral("---f message of a page not on screen dropped: ") +
                   KIVDrawerMessageType::nameOf(message->messageType));
        return false;
    }
    // A drag's layers hold the page as it was when the drag began: anything else drawn meanwhile
    // (a peer's stroke) must not be hidden under them.
    if (dragLayer && message->messageType != KIVDrawerMessageType::transformgraphic_doing &&
        message->messageType != KIVDrawerMessageType::transformgraphic_start) {
        endDragLayer();
    }
    for (const auto& drawer : drawers) {
        if (drawer->handles(message->messageType)) {
            drawer->doingWithMessage(message);
            refileGeometry(*message);
            return true;
        }
    }
    const auto currentUser = GlobalDataManager::instance().currentUserInfo;
    switch (message->messageType) {
        case KIVDrawerMessageType::redraw:
        case KIVDrawerMessageType::first_draw:
        case KIVDrawerMessageType::enter_draw:
            doingWithRedraw();
            return true;
        case KIVDrawerMessageType::update_graphic:
            doingWithUpdateGraphic(*message);
            return true;
        case KIVDrawerMessageType::resize_layer:
            doingWithResizeLayer();
            return true;
        case KIVDrawerMessageType::fpage_change:
            doingWithPageChange(*message);
            return true;
        case KIVDrawerMessageType::bg_changed:
            doingWithChangeBG();
            if (const auto page = getCurrentPage(); page && page->graphicManager) {
                page->graphicManager->updateAutoColorGraphics();
                doingWithRedraw();
            }
            return true;
        case KIVDrawerMessageType::page_reset:
            doingWithPageReset(*message);
            return true;
        case KIVDrawerMessageType::send_remote_action:
            doingWithSendAction(*message);
            return true;
        case KIVDrawerMessageType::update_clear_item_status:
            if (const auto page = getCurrentPage(); page && page->actionManager) {
                page->actionManager->updateClearItemStatus();
            }
            return true;
        case KIVDrawerMessageType::update_undo_redo_item_status:
            if (const auto page = getCurrentPage(); page && page->actionManager && currentUser) {
                page->actionManager->updateActionStatus(currentUser->veskNumber);
            }
            return true;
        case KIVDrawerMessageType::update_undo_redo_item_status_by_force:
            if (const auto page = getCurrentPage(); page && page->actionManager && currentUser) {
                page->actionManager->forceUpdateActionStatus();
            }
            return true;
        default:
            WbLog::log(QStringLiteral("---f no drawer for message ") +
                       KIVDrawerMessageType::nameOf(message->messageType) + QStringLiteral(", dropped"));
            return false;
    }
}

void FWhiteBoardPainter::refileGeometry(const KIVDrawerMessage& message) {
    const auto page = getCurrentPage();
    if (!page || !page->graphicManager) return;
    auto& index = page->graphicManager->spatialIndex;
    for (const auto& action : actionsOf(message)) {
        for (const auto& g : geometryOf(action)) index.update(g);
    }
}

void FWhiteBoardPainter::doingWithRedraw() {
    WbLog::log("---f doingWithRedraw");
    if (whiteboardStatus) whiteboardStatus->setupRedrawCallback();
}

void FWhiteBoardPainter::doingWithResizeLayer() {
    WbLog::log(
        QStringLiteral("---f resize layer: Size(%1, %2)").arg(canvasSize.width()).arg(canvasSize.height()));
    if (bgLayer) bgLayer->resizeLayer(canvasSize.width(), canvasSize.height());
    if (contentLayer) contentLayer->resizeLayer(canvasSize.width(), canvasSize.height());
    doingWithRedraw();
}

void FWhiteBoardPainter::doingWithPageChange(const KIVDrawerMessage& message) {
    const auto* pageMsg = dynamic_cast<const KIVPageMsg*>(&message);
    if (pageMsg != nullptr) {
        const auto data = pageMsg->getPageData();
        if (data->oldPage && data->oldPage != data->newPage) {
            data->oldPage->unload();
        }
        if (data->newPage) {
            data->newPage->setPainter(this);
            data->newPage->reload();
        }
    }
    doingWithRedraw();
}

void FWhiteBoardPainter::doingWithChangeBG() {
    WbLog::log("---f doingWithChangeBG");
    if (const auto page = getCurrentPage(); page && page->bgDrawable && bgLayer) {
        // Stays open until the layer is next read.
        page->bgDrawable->draw(bgLayer->getCanvas(true), QSizeF(bgLayer->width, bgLayer->height));
    }
    auto& data = GlobalDataManager::instance();
    double w = data.drawerWidth;
    double h = data.drawerHeight;
    if (data.isInfinity && data.boardWidth > 0 && data.boardHeight > 0) {
        w = data.drawerWidth * canvasSize.width() / data.boardWidth;
        h = data.drawerHeight * canvasSize.height() / data.boardHeight;
    }
    clearDirtyRects();
    dirtyRects1 = {DirtyRect(0, 0, w, h)};
}

void FWhiteBoardPainter::doingWithPageReset(const KIVDrawerMessage& message) {
    const auto* simple = dynamic_cast<const FSimpleDrawerMsg*>(&message);
    const auto page = simple != nullptr ? simple->getPage() : nullptr;
    if (!page) {
        WbLog::log("---f page_reset without a page, ignored");
        return;
    }
    page->reset();
    updateClearItemStatus();
    updateUndoRedoItemStatus();
    requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::redraw, page));
}

void FWhiteBoardPainter::doingWithUpdateGraphic(const KIVDrawerMessage& message) {
    const auto* simple = dynamic_cast<const FSimpleDrawerMsg*>(&message);
    if (simple == nullptr) {
        return;
    }
    const auto* data = std::get_if<std::shared_ptr<UpdateGraphicData>>(&simple->data);
    if (data == nullptr || !*data) {
        return;
    }
    for (const auto& action : (*data)->actions) {
        if (action) {
            action->release();
        }
    }
}

void FWhiteBoardPainter::doingWithSendAction(const KIVDrawerMessage& message) {
    const auto* send = dynamic_cast<const KIVDrawerSendActionMsg*>(&message);
    if (send == nullptr || !send->getData().action) {
        return;
    }
    const auto& action = send->getData().action;
    // The action's own page, not the one selected now: a page switch between posting and handling
    // must neither lose the action nor send it under another page.
    const auto page = action->getPage();
    if (!page || !page->actionManager) {
        WbLog::log(QStringLiteral("---f send_remote_action: the action's page is gone, not sent: ") +
                   action->id);
        return;
    }
    // Emptied since the action ended: the other boards empty the page too, and the action, sent
    // now, would come after that and stay on their pages alone.
    if (page->resets != send->getData().pageResets) {
        WbLog::log(QStringLiteral("---f send_remote_action: the page was reset since, not sent: ") +
                   action->id);
        return;
    }
    page->actionManager->sendAction2Remote(action);
}

// ---------------------------------------------------------------------------------------------
// Painting

std::unique_ptr<FDrawPainter> FWhiteBoardPainter::getPainter(FRedrawModelPtr model, bool redraw_,
                                                             bool resize) {
    redrawModel = std::move(model);
    shouldRedraw = redraw_;
    shouldResize = resize;
    // A partial repaint on a canvas that keeps its pixels touches only the area its step changed.
    frameClip.reset();
    frameRegion.reset();
    if (whiteboardStatus && whiteboardStatus->keepsFramePixels()) {
        frameRegion = frameArea(redrawModel, shouldRedraw, shouldResize);
        if (frameRegion) frameClip = QRectF(frameRegion->boundingRect());
    }
    return std::make_unique<FDrawPainter>(
        [this](QPainter& canvas, const QSizeF& size) { paintFrame(canvas, size); }, frameRegion);
}

std::optional<QRegion> FWhiteBoardPainter::frameArea(const FRedrawModelPtr& model, bool redraw_,
                                                     bool resize) const {
    if (!model || redraw_ || resize || canvasSize.isEmpty()) return std::nullopt;
    const std::optional<QRectF> box = repaintRegion(*model);
    if (!box) return std::nullopt;
    const QRectF whole(QPointF(0, 0), canvasSize);
    // In whole pixels inside the canvas, as repaintRegion gives the union.
    const auto pixels = [&](const DirtyRect& r, double margin) {
        return QRectF(r.grown(margin).toRectF().toAlignedRect()).intersected(whole).toAlignedRect();
    };
    QRegion area;
    if (model->areas.size() > 1) {
        // Areas that overlap (a burst's strokes side by side, the label each of them repaints) are
        // joined first: a region of hundreds of rectangles costs more to build than it saves.
        for (const DirtyRect& r : combineSingleRects(model->areas)) area += pixels(r, 4);
    } else {
        area = box->toAlignedRect();
    }
    // A label that appeared, went or moved since the last frame is repainted where it was and is,
    // whatever area the step gave: labels are hidden and shown by steps that do not repaint them.
    for (const DirtyRect& r : changedLabelAreas()) area += pixels(r, 2);
    return area;
}

void FWhiteBoardPainter::paintFrame(QPainter& canvas, const QSizeF& size) {
    WbLog::log(QStringLiteral("-=-=-=-= redraw ") + flag(shouldRedraw) + QStringLiteral(" resize ") +
               flag(shouldResize) + QStringLiteral(" model ") + flag(redrawModel != nullptr));
    canvas.save();
    canvas.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    redraw(canvas, size);
    frameClip.reset();
    frameRegion.reset();
    redrawModel.reset();
    shouldRedraw = false;
    shouldResize = false;
    clearScreenRepaintFields();
    canvas.restore();
}

void FWhiteBoardPainter::clearScreenRepaintFields() {
    if (whiteboardStatus) whiteboardStatus->clearRepaintFields();
}

void FWhiteBoardPainter::drawContent(QPainter& canvas) {
    if (getContentLayerForFrame()) canvas.drawImage(QPointF(0, 0), contentLayer->getImage());
}

void FWhiteBoardPainter::drawBackground(QPainter& canvas) {
    if (bgLayer) canvas.drawImage(QPointF(0, 0), bgLayer->getImage());
}

void FWhiteBoardPainter::redraw(QPainter& canvas, const QSizeF& size) {
    clearCanvas(canvas, size);
    composeFrame(canvas, size);
    drawNameLabels(canvas);
}

void FWhiteBoardPainter::drawNameLabels(QPainter& canvas) {
    paintedLabels.clear();
    const auto page = getCurrentPage();
    if (!page || !page->graphicManager) return;
    for (const auto& label : page->graphicManager->nameLabels) {
        if (!label) continue;
        label->draw(canvas);
        if (label->visible) paintedLabels.emplace_back(label, label->getBound());
    }
}

std::vector<DirtyRect> FWhiteBoardPainter::changedLabelAreas() const {
    std::vector<DirtyRect> areas;
    std::vector<std::pair<FGraphicPtr, DirtyRect>> now;
    if (const auto page = getCurrentPage(); page && page->graphicManager) {
        for (const auto& label : page->graphicManager->nameLabels) {
            if (label && label->visible) now.emplace_back(label, label->getBound());
        }
    }
    const auto find = [](const auto& list, const FGraphicPtr& g) {
        return std::find_if(list.begin(), list.end(),
                            [&](const auto& e) { return e.first.get() == g.get(); });
    };
    for (const auto& [label, bound] : paintedLabels) {
        const auto it = find(now, label);
        if (it == now.end() || !(it->second == bound)) areas.push_back(bound);
    }
    for (const auto& [label, bound] : now) {
        const auto it = find(paintedLabels, label);
        if (it == paintedLabels.end() || !(it->second == bound)) areas.push_back(bound);
    }
    return areas;
}

void FWhiteBoardPainter::composeFrame(QPainter& canvas, const QSizeF& size) {
    if (!shouldResize && !canvasSize.isEmpty()) {
        if (shouldRedraw) {
            onStart();
            drawContent(canvas);
            clearScreenRepaintFields();
        } else if (redrawModel) {
            const FDrawerType step = redrawModel->drawerType;
            const int index = static_cast<int>(step);
            WbLog::log(QStringLiteral("---f whiteboard painter redraw ") +
                       (index <= static_cast<int>(FDrawerType::reCreate) ? FDrawerTypes::name(step)
                                                                         : FDrawerTypes::textForm(step)));
            // Held here: the screen's field may be cleared while the step runs.
            const FRedrawModelPtr model = redrawModel;
            compose(canvas, *model);
            clearScreenRepaintFields();
        } else {
            drawContent(canvas);
        }
        return;
    }
    resizeDraw(size, canvas);
}

void FWhiteBoardPainter::resizeDraw(const QSizeF& size, QPainter& canvas) {
    canvasSize = size;
    auto& data = GlobalDataManager::instance();
    data.setDrawerHeight(static_cast<int>(size.height()));
    data.setDrawerWidth(static_cast<int>(size.width()));
    if (whiteboardStatus) whiteboardStatus->stopSelectionGestures();
    if (data.isInfinity) {
        if (whiteboardStatus) {
            whiteboardStatus->allTransformBySizeChange(QStringLiteral("---f whiteboard painter resizeDraw"));
        }
    } else if (const auto manager = getPageManager()) {
        // Every page, not only the one shown: a graphic of another page keeps its matrix in the old
        // pixels otherwise, and a peer's move of it, or the page's return, would build on them.
        for (const auto& page : manager->pages) {
            if (!page) continue;
            if (page->graphicManager) page->updateGraphicSizeAfterCanvasSizeChanged();
            if (!page->actionManager) continue;
            // The actions' matrices too: an undo, a redo or a record written later works in the new
            // pixels.
            for (const auto& action : page->actionManager->getActions()) {
                if (auto* refit = dynamic_cast<FAutoChangeGraphicFrameInterface*>(action.get())) {
                    refit->followCanvasSize();
                }
            }
        }
    }
    const QSizeF window = whiteboardStatus ? whiteboardStatus->getWindowSize() : size;
    data.canvasOffsetX = (window.width() - canvasSize.width()) * 0.5;
    data.canvasOffsetY = (window.height() - canvasSize.height()) * 0.5;
    // A full redraw asked for in the same frame (a clear-all, a page change) must not be lost
    // because the resize found the size unchanged.
    // A content paint in slices starts again (a page's in slices, waiting graphics at once): the
    // graphics it painted may just have been re-fitted.
    if (!contentLayer || contentLayer->width != canvasSize.width() ||
        contentLayer->height != canvasSize.height() || data.remoteSizeChanged || shouldRedraw ||
        slicedContent) {
        data.remoteSizeChanged = false;
        onStart();
    }
    drawContent(canvas);
    clearScreenRepaintFields();
}

std::optional<QRectF> FWhiteBoardPainter::repaintRegion(const FRedrawModel& model) const {
    if (!model.area) return std::nullopt;
    const DirtyRect& a = *model.area;
    if (!std::isfinite(a.left) || !std::isfinite(a.top) || !std::isfinite(a.right) ||
        !std::isfinite(a.bottom)) {
        return std::nullopt;
    }
    // Whole pixels, with a margin for antialiasing and caps that reach past a bound.
    const QRectF whole(QPointF(0, 0), canvasSize);
    const QRect aligned = a.grown(4).toRectF().toAlignedRect();
    const QRectF region = QRectF(aligned).intersected(whole);
    if (region.isEmpty()) return QRectF();
    return region;
}

void FWhiteBoardPainter::rerecordContent(QPainter& canvas, const FRedrawModel& model) {
    if (!getContentLayer()) return;
    constexpr bool skipInProgress = true;
    const auto region = repaintRegion(model);
    if (!region) {
        QPainter& content = contentLayer->getCanvas(false);
        if (bgLayer) content.drawImage(QPointF(0, 0), bgLayer->getImage());
        drawList(content, model.graphics, skipInProgress);
        canvas.drawImage(QPointF(0, 0), contentLayer->getImage());
        return;
    }
    // Only the area the step changed is re-recorded, from the graphics that meet it; the rest of
    // the content picture is already right.
    if (!region->isEmpty()) {
        // A stroke's antialiased edge and caps can reach a few pixels past its bound: a graphic
        // that nearly meets the area may still paint into it.
        bool indexed = false;
        std::vector<FGraphic*> meeting =
            meetingOf(model.graphics, DirtyRect::fromRect(*region).grown(4), skipInProgress, &indexed);
        const auto painted =
            std::count_if(meeting.begin(), meeting.end(), [](const FGraphic* g) { return g->visible; });
        // Indexed: model.graphics is the page's drawing list.
        if (!indexed || !rerecordsInSlices(std::size_t(painted)) ||
            !beginSlicedRerecord(region->toAlignedRect(), meeting, *model.graphics)) {
            const QImage* background = bgLayer ? &bgLayer->getImage() : nullptr;
            QPainter& content = contentLayer->getCanvas(true);
            content.save();
            content.setClipRect(*region);
            content.setCompositionMode(QPainter::CompositionMode_Clear);
            content.fillRect(*region, Qt::transparent);
            content.setCompositionMode(QPainter::CompositionMode_SourceOver);
            if (background) content.drawImage(QPointF(0, 0), *background);
            paintMeeting(content, meeting, indexed);
            content.restore();
        }
    }
    canvas.drawImage(QPointF(0, 0), contentLayer->getImage());
}

void FWhiteBoardPainter::drawMeeting(QPainter& canvas, const FGraphicListRef& list, const DirtyRect& area,
                                     bool skipInProgress) {
    // A stroke's antialiased edge and caps can reach a few pixels past its bound: a graphic that
    // nearly meets the area may still paint into it.
    bool indexed = false;
    const std::vector<FGraphic*> meeting = meetingOf(list, area.grown(4), skipInProgress, &indexed);
    paintMeeting(canvas, meeting, indexed);
}

void FWhiteBoardPainter::compose(QPainter& canvas, const FRedrawModel& model) {
    switch (model.drawerType) {
        case FDrawerType::start:
            return _onStartDraw(canvas, model);
        case FDrawerType::doing:
            return _onDoingDraw(canvas, model);
        case FDrawerType::end:
            return _onEndDraw(canvas, model);
        case FDrawerType::undo:
            return _onUndoDraw(canvas, model);
        case FDrawerType::redo:
            return _onRedoDraw(canvas, model);
        case FDrawerType::invalidate:
            return _onInvalidateDraw(canvas, model);
        case FDrawerType::addName:
            return _onAddNameDraw(canvas, model);
        case FDrawerType::reCreate:
            return _onReCreateDraw(canvas, model);
        case FDrawerType::selected:
        case FDrawerType::unSelected:
        case FDrawerType::transform:
        case FDrawerType::modify:
        case FDrawerType::copy:
            return _allRedraw(canvas, model);
    }
}

void FWhiteBoardPainter::_onStartDraw(QPainter& canvas, const FRedrawModel& model) {
    if (isEraserArea(model.liveGraphic)) {
        drawBackground(canvas);
        drawContent(canvas);
        return;
    }
    drawContent(canvas);
    if (model.liveGraphic) model.liveGraphic->draw(canvas);
}

void FWhiteBoardPainter::_onDoingDraw(QPainter& canvas, const FRedrawModel& model) {
    if (isTrace(model.liveGraphic)) {
        drawContent(canvas);
        drawList(canvas, model.graphics);
        return;
    }
    if (isEraserShape(model.liveGraphic)) {
        drawBackground(canvas);
        // A frame clipped to the eraser's area needs only what meets that area.
        if (frameClip) {
            drawMeeting(canvas, model.graphics, DirtyRect::fromRect(*frameClip), false);
        } else {
            drawList(canvas, model.graphics);
        }
        model.liveGraphic->draw(canvas);
        return;
    }
    drawContent(canvas);
    if (model.liveGraphic) model.liveGraphic->draw(canvas);
}

void FWhiteBoardPainter::_onEndDraw(QPainter& canvas, const FRedrawModel& model) {
    if (isTrace(model.liveGraphic)) {
        drawContent(canvas);
        drawList(canvas, model.graphics);
        return;
    }
    if (isEraserArea(model.liveGraphic)) {
        rerecordContent(canvas, model);
        return;
    }
    if (model.isDelete) {
        rerecordContent(canvas, model);
        return;
    }
    drawContent(canvas);
}

void FWhiteBoardPainter::_onUndoDraw(QPainter& canvas, const FRedrawModel& model) {
    // Every variant re-records from the lists; the screen shows the new content (the same pixels
    // as drawing the background and each graphic directly).
    rerecordContent(canvas, model);
}

void FWhiteBoardPainter::_onRedoDraw(QPainter& canvas, const FRedrawModel& model) {
    // A redone stroke is re-recorded with the rest rather than painted on top of the content, so it
    // comes back at its own z position.
    rerecordContent(canvas, model);
}

void FWhiteBoardPainter::_onInvalidateDraw(QPainter& canvas, const FRedrawModel& model) {
    rerecordContent(canvas, model);
}

void FWhiteBoardPainter::_onAddNameDraw(QPainter& canvas, const FRedrawModel& /*model*/) {
    // The labels themselves are painted at the end of every frame.
    drawContent(canvas);
}

void FWhiteBoardPainter::_onReCreateDraw(QPainter& canvas, const FRedrawModel& model) {
    rerecordContent(canvas, model);
}

void FWhiteBoardPainter::_allRedraw(QPainter& canvas, const FRedrawModel& model) {
    if (model.drawerType == FDrawerType::transform && composeDragStep(canvas, model)) return;
    rerecordContent(canvas, model);
}

void FWhiteBoardPainter::beginDragLayer(const QList<FGraphicPtr>& moving) {
    endDragLayer();
    const auto page = getCurrentPage();
    if (!page || !page->graphicManager || !getContentLayer() || moving.isEmpty()) return;
    const QImage& content = contentLayer->getImage();
    const auto& list = page->graphicManager->drawingList;
    qsizetype lowest = list.size(), highest = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!moving.contains(list[i])) continue;
        lowest = std::min(lowest, i);
        highest = i;
    }
    auto layer = std::make_unique<DragLayer>();
    std::vector<FGraphic*> below;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto& g = list[i];
        if (!g || staysOutOfContent(*g)) continue;
        if (i < lowest) {
            below.push_back(g.get());
        } else {
            (i <= highest ? layer->between : layer->above).push_back(g);
        }
    }
    const auto makeLayer = [&] {
        QImage image(content.size(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(content.devicePixelRatio());
        image.fill(Qt::transparent);
        return image;
    };
    const auto paintInto = [](QImage& image, const std::vector<FGraphic*>& graphics,
                              const QImage* background) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (background) p.drawImage(QPointF(0, 0), *background);
        BandedCanvasPainter::paint(p, graphics);
    };
    layer->under = makeLayer();
    paintInto(layer->under, below, bgLayer ? &bgLayer->getImage() : nullptr);
    if (layer->above.size() > kMaxGraphicsRepaintedOverADrag) {
        layer->over = makeLayer();
        std::vector<FGraphic*> above;
        above.reserve(layer->above.size());
        for (const auto& g : layer->above) above.push_back(g.get());
        paintInto(layer->over, above, nullptr);
        layer->above.clear();
    }
    dragLayer = std::move(layer);
}

void FWhiteBoardPainter::endDragLayer() {
    if (dragLayer && dragLayer->composited) {
        // The steps composited the graphics over the dragged ones there: re-recorded from the
        // drawing list, the area shows what a full redraw shows.
        const auto page = getCurrentPage();
        if (RepaintTaskSink* sink = getRepaintTaskSink(); sink && page) {
            sink->postRepaint(RedrawTask{.dirtyRects = {*dragLayer->composited},
                                         .drawerType = FDrawerType::invalidate,
                                         .graphics = FActionNormalDrawer::drawingListOf(page),
                                         .page = page});
        }
    }
    dragLayer.reset();
}

bool FWhiteBoardPainter::composeDragStep(QPainter& canvas, const FRedrawModel& model) {
    if (!dragLayer || !getContentLayer() || !model.liveGraphic) return false;
    const QImage& content = contentLayer->getImage();
    if (dragLayer->under.size() != content.size()) {
        endDragLayer();
        return false;
    }
    const auto region = repaintRegion(model).value_or(QRectF(QPointF(0, 0), canvasSize));
    if (!region.isEmpty()) {
        QPainter& layer = contentLayer->getCanvas(true);
        layer.save();
        layer.setClipRect(region);
        layer.setCompositionMode(QPainter::CompositionMode_Source);
        layer.drawImage(QPointF(0, 0), dragLayer->under);
        layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The moving graphics, what lies between them and what lies above them, in drawing order as
        // a full redraw paints them; on a page with many graphics above, these are composited from
        // the layer painted when the drag began instead. That layer is exact wherever one graphic
        // paints a pixel, but 8-bit source-over is not associative: where the antialiased edges of
        // two of them meet, a pixel may come out a level off until the drag ends, which re-records
        // every area composited.
        const DirtyRect area = DirtyRect::fromRect(region).grown(4);
        std::vector<FGraphic*> graphics;
        for (const auto* part : {&dragLayer->between, &dragLayer->above}) {
            for (const FGraphicPtr& g : *part) {
                if (g->visible && mayPaintInto(*g, area)) graphics.push_back(g.get());
            }
        }
        BandedCanvasPainter::paint(layer, graphics);
        if (!dragLayer->over.isNull()) {
            layer.drawImage(QPointF(0, 0), dragLayer->over);
            const DirtyRect painted = DirtyRect::fromRect(region);
            dragLayer->composited = uniteDirty(dragLayer->composited, painted);
        }
        layer.restore();
    }
    canvas.drawImage(QPointF(0, 0), contentLayer->getImage());
    return true;
}
