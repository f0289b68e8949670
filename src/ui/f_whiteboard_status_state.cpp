/*
 * Runs the board's screen: start-up and teardown, canvas layout, pointer routing, painting and
 * window events. Pointer events pass through checks on tool, readiness and canvas edge before they
 * reach the local user's gesture dispatcher. Redraw tasks are taken one per frame tick, painted
 * into screenPicture and copied from there to the canvas widget; the end of a paint releases the
 * queue for the next task. Sizes start from the window, are fitted to the board's ratio, capped by
 * the memory budget and then kept in canvasSize. initState has to run before input can have an
 * effect, since it creates the page manager and the painter.
 */
#include "ui/f_whiteboard_status_state.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <exception>
#include <utility>

#include "action/f_action.h"
#include "action/f_action_manager.h"
#include "action/f_action_type.h"
#include "action/f_auto_change_graphic_frame_interface.h"
#include "gesture/f_gesture.h"
#include "gesture/f_gesture_dispatcher.h"
#include "gesture/f_gesture_rect_erasure.h"
#include "gesture/f_gesture_select.h"
#include "gesture/f_gesture_text_input.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_constants.h"
#include "model/f_global_data_manager.h"
#include "model/f_image_constants.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "parser/record_read.h"
#include "platform/run_later.h"
#include "platform/scheduler.h"
#include "platform/wb_log.h"
#include "ui/canvas_memory_budget.h"
#include "ui/f_whiteboard_painter.h"
#include "ui/f_whiteboard_selected_graphic.h"
#include "ui/gesture_set_registration.h"

namespace {

// Every entry from outside (pointer, timer, window event) stops an exception here.
template <typename Fn>
void guarded(const char* where, Fn&& fn) {
    // An exception ends only the rest of fn: it is logged and swallowed, and what fn had already
    // changed stays changed.
    try {
        fn();
    } catch (const std::exception& e) {
        WbLog::log(
            QStringLiteral("---f %1 failed: %2").arg(QLatin1String(where), QString::fromUtf8(e.what())));
    } catch (...) {
        WbLog::log(QStringLiteral("---f %1 failed").arg(QLatin1String(where)));
    }
}

}  // namespace

// Only prepares the two timers, neither of which runs yet. Widgets arrive through attachWidgets;
// pages, painter and session through initState.
FWhiteBoardStatusState::FWhiteBoardStatusState(QStringList args, QObject* parent)
    : QObject(parent),
      selectedGraphicController(std::make_unique<SelectedGraphicController>()),
      arguments(std::move(args)) {
    frameTimer.setInterval(kFrameIntervalMs);
    connect(&frameTimer, &QTimer::timeout, this,
            [this] { guarded("redraw frame", [this] { onFrameTick(); }); });
    resizeSettleTimer.setSingleShot(true);
    resizeSettleTimer.setInterval(kResizeSettleMs);
    connect(&resizeSettleTimer, &QTimer::timeout, this,
            [this] { guarded("window resized", [this] { onWindowResized(); }); });
}

FWhiteBoardStatusState::~FWhiteBoardStatusState() {
    // A state that goes without its window's close still answers the snapshots it took; the host
    // commands that waited for a snapshot's paint no longer run.
    heldHostCommands.clear();
    // The order matters: a held snapshot paint still reads the page, so it ends before the pages
    // are released below, and the write it hands over is then covered by the finish that follows.
    pageWork.finishNow();
    snapshotWriter.finish(SnapshotWriter::kWayOutWaitMs);
    frameTimer.stop();
    unwatchPopups();
    if (pageManager) {
        pageManager->removeListener(this);
        // Pages must not keep a pointer to the painter that goes with this state.
        pageManager->release();
    }
    // The painter's pointer back to this state is cleared, so nothing that runs while the painter
    // is destroyed can reach a state already half gone.
    if (painter) painter->whiteboardStatus = nullptr;
}

// The screen has to be stored first, because buildPopupLayers returns without doing anything when
// there is none.
void FWhiteBoardStatusState::attachWidgets(QWidget* screenWidget, QWidget* canvasWidget_) {
    screen = screenWidget;
    canvas = canvasWidget_;
    buildPopupLayers();
}

// -------------------------------------------------------------------------------------------------
// Lifecycle

void FWhiteBoardStatusState::initState() {
    // The name tables are filled here only, and first: what follows may log action or message names.
    FActionType::initialize();
    FGraphicType::initialize();
    KIVDrawerMessageType::initialize();
    registerGestureSet();
    // The reported sizes are ignored: requestResizeFrame works from canvasSize, whoever changed
    // it.
    setupCallback([this](double, double) { requestResizeFrame(); });
    WBBgType::base = 2;
    WBBgType::picture = 99;
    WBBgType::initialized();
    initProps();
    if (!FImageConstants::setRotateBitmap()) {
        WbLog::log("---f rotation handle picture not loaded");
    }

    // Six arguments are required although only the first five are read here. With fewer, a fixed
    // identity with the participant role is used instead.
    if (arguments.size() < 6) {
        setupUserInfo(QStringLiteral("10001"), QStringLiteral("123456"), QStringLiteral("M"),
                      QStringLiteral("123456789"), FRoleType::participant);
    } else {
        bool ok = false;
        // Surrounding blanks are allowed, so " 1 " is read as 1, while "owner" leaves ok false and
        // ends as participant.
        const int code = arguments.at(4).trimmed().toInt(&ok, 10);
        auto role = ok ? FRoleTypes::fromIndex(code) : std::nullopt;
        if (!role) {
            // Only 0 and 1 are meaningful; anything else must not crash start-up.
            WbLog::log(QStringLiteral("---f unknown role on the command line, taken as participant: ") +
                       arguments.at(4));
            role = FRoleType::participant;
        }
        setupUserInfo(arguments.at(0), arguments.at(1), arguments.at(2), arguments.at(3), *role);
    }

    pageManagerSwitchListener = this;
    // No painter is set yet, so the page selection inside sets currentPage, attaches the
    // dispatchers and stops there. setWhiteboardPainter below then ties the page to the painter.
    initPageManager();
    // setupUserInfo has already listed this dispatcher, so the call adds no second entry and only
    // makes sure that the first page is attached.
    setGestureDispatcher(localDispatcher());

    painter = std::make_unique<FWhiteBoardPainter>(redrawTasks.redrawModel);
    setWhiteboardPainter(painter.get());
    // The first message goes out after setWhiteboardPainter, when the painter knows both this
    // state and the page.
    whiteboardPainter->requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::enter_draw));
    initCursors();
    initMarsSession();
}

void FWhiteBoardStatusState::dispose() {
    frameTimer.stop();
    resizeSettleTimer.stop();
    // Cleared together with the timer: left true, it would make _processRedrawQueue return at once
    // and the queue would never start again.
    isProcessingRedraw = false;
    disposeCursors();
}

void FWhiteBoardStatusState::setupUserInfo(const QString& ownerVeskNumber, const QString& sessionId,
                                           const QString& nickName, const QString& veskNumber,
                                           FRoleType role) {
    // The user manager comes first, since both the global copy and localDispatcher read the user
    // info it creates.
    userManager.setCurrentUserInfo(nickName, veskNumber, role, sessionId, ownerVeskNumber);
    GlobalDataManager::instance().currentUserInfo = userManager.currentUserInfo;
    setGestureDispatcher(localDispatcher());
}

// Dispatchers gather in the list and each is held once; an earlier user's dispatcher is not
// dropped here. The current page is attached even when the dispatcher was already listed.
void FWhiteBoardStatusState::setGestureDispatcher(const std::shared_ptr<FGestureDispatcher>& dispatcher) {
    if (!dispatcher) return;
    if (std::find(gestureDispatchers.begin(), gestureDispatchers.end(), dispatcher) ==
        gestureDispatchers.end()) {
        gestureDispatchers.push_back(dispatcher);
    }
    if (currentPage) dispatcher->attachPage(currentPage);
}

std::shared_ptr<FGestureDispatcher> FWhiteBoardStatusState::localDispatcher() const {
    return userManager.currentUserInfo ? userManager.currentUserInfo->gestureDispatcher() : nullptr;
}

// Keeps a bare pointer and takes no ownership; initState passes the painter that this state owns.
// Null is accepted and detaches the painter from the current page too.
void FWhiteBoardStatusState::setWhiteboardPainter(FWhiteBoardPainter* p) {
    whiteboardPainter = p;
    if (currentPage) currentPage->setPainter(p);
    if (p) p->setWhiteboardStatus(this);
}

// Pointer downs are refused until this holds, so no gesture begins before the painter's message
// queue is being read.
bool FWhiteBoardStatusState::isWhiteboardReady() const {
    return whiteboardPainter != nullptr && whiteboardPainter->messageQueue != nullptr &&
           whiteboardPainter->messageQueue->isReading;
}

void FWhiteBoardStatusState::onWhiteboardRedraw() {
    if (!whiteboardPainter) return;
    whiteboardPainter->requestDraw(
        std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::redraw, currentPage));
    whiteboardPainter->updateClearItemStatus();
    whiteboardPainter->updateUndoRedoItemStatusByForce();
    changeAutoColorByBgType();
}

// Reads the global user and not userManager; setupUserInfo sets both, and without a user the
// answer is false.
bool FWhiteBoardStatusState::isOwner() const {
    const auto& user = GlobalDataManager::instance().currentUserInfo;
    return user && user->roleType == FRoleType::owner;
}

// -------------------------------------------------------------------------------------------------
// Layout

QSizeF FWhiteBoardStatusState::fitCanvas(double w, double h, double ratio, bool infinite) {
    // Written as !(w > 0) so that NaN is refused along with zero and negative sides. The empty
    // size tells callers that there is nothing to lay out.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return QSizeF(0, 0);
    if (infinite) return QSizeF(w, h);
    // An unusable ratio falls back to 16:9 rather than failing the layout.
    if (!(ratio > 0) || !std::isfinite(ratio)) ratio = 16.0 / 9.0;
    // The side that runs out first decides. At 16:9 a window of 2000 x 1000 has ratio 2, above
    // 1.78, and gives about 1778 x 1000; one of 1000 x 1000 gives 1000 x 562.5.
    if (w / h > ratio) return QSizeF(ratio * h, h);
    return QSizeF(w, w / ratio);
}

QSizeF FWhiteBoardStatusState::getWindowSize() const {
    // Without a screen widget the canvas counts as its own window, so canvasOrigin comes out as 0,
    // 0.
    if (screen) return QSizeF(screen->size());
    return canvasSize;
}

double FWhiteBoardStatusState::getDevicePixelRatio() const {
    return screen ? screen->devicePixelRatioF() : 1.0;
}

QPointF FWhiteBoardStatusState::canvasOrigin() const {
    const QSizeF window = getWindowSize();
    return QPointF((window.width() - canvasSize.width()) * 0.5,
                   (window.height() - canvasSize.height()) * 0.5);
}

void FWhiteBoardStatusState::recenterCanvas() {
    if (!canvas) return;
    const QPointF origin = canvasOrigin();
    // The position is rounded and the size rounded up, so no fraction of the canvas is cut off. A
    // 1000 x 562.5 canvas in a 1000 x 1000 window has its origin at 0, 218.75 and the widget at 0,
    // 219 with size 1000 x 563.
    canvas->setGeometry(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y())),
                        static_cast<int>(std::ceil(canvasSize.width())),
                        static_cast<int>(std::ceil(canvasSize.height())));
    // Keep the pointer mapping right while a resize settles; the painter's resize step sets the
    // same values.
    if (!canvasSize.isEmpty()) {
        auto& data = GlobalDataManager::instance();
        data.canvasOffsetX = origin.x();
        data.canvasOffsetY = origin.y();
    }
}

QSizeF FWhiteBoardStatusState::withinMemoryBudget(const QSizeF& fitted) const {
    const double dpr = getDevicePixelRatio();
    // The cap depends on the device pixel ratio as well as on the size, so the same window can be
    // shrunk on one display and not on another.
    const QSizeF size = CanvasMemoryBudget::capped(fitted, dpr);
    if (size != fitted) {
        WbLog::log(
            QStringLiteral("---f canvas %1 x %2 would pass the layers' memory budget of %3 MiB, shrunk to "
                           "%4 x %5")
                .arg(fitted.width())
                .arg(fitted.height())
                .arg(CanvasMemoryBudget::kBudgetBytes >> 20)
                .arg(size.width())
                .arg(size.height()));
    }
    return size;
}

// Chooses a size only while there is none. Later calls just recentre, and a changed window is
// fitted again by onWindowResized.
void FWhiteBoardStatusState::layoutIfNeeded() {
    if (!canvasSize.isEmpty()) {
        recenterCanvas();
        return;
    }
    const QSizeF window = getWindowSize();
    const QSizeF fitted = fitCanvas(window.width(), window.height(), boardAspectRatio,
                                    GlobalDataManager::instance().isInfinity);
    // canvasSize stays empty here, so the next call tries again once the window has a size.
    if (fitted.isEmpty()) return;
    canvasSize = withinMemoryBudget(fitted);
    recenterCanvas();
    requestResizeFrame();
}

// -------------------------------------------------------------------------------------------------
// Pointer routing

void FWhiteBoardStatusState::routeToDispatcher(const PointerEvent& event, bool withContext) {
    const auto dispatcher = localDispatcher();
    // Without a user there is no dispatcher and the event is dropped, before any snapshot work is
    // hurried along for it.
    if (!dispatcher) return;
    // A gesture may change what a snapshot being painted shows.
    finishPageWork();
    dispatcher->onTouchEvent(event, withContext ? static_cast<QObject*>(canvas) : nullptr);
}

void FWhiteBoardStatusState::onPointerDown(const PointerEvent& event) {
    guarded("pointer down", [&] {
        // A down refused here is not entered in downPointers, so the drag that follows it is
        // dropped by onPointerMove as well.
        if (!isToolActive || !isWhiteboardReady()) return;
        // The page under the pointer is about to be replaced, or not painted yet.
        if (joinHoldsInput()) return;
        // A newer down cancels what an earlier edge exit of this pointer still had pending.
        if (auto it = exitedPointers.find(event.pointer); it != exitedPointers.end()) {
            exitedPointers.erase(it);
        }
        PointerTrack& track = downPointers[event.pointer];
        ++track.generation;
        track.lastPosition = event.position;
        track.timeStamp = event.timeStamp;
        isPointerDown = true;
        const auto dispatcher = localDispatcher();
        if (dispatcher) {
            const auto active = dispatcher->activeGesture();
            // The host and the cursor hear of the press before the gesture does, while the active
            // gesture is still the one that was pressed with.
            if (std::dynamic_pointer_cast<FGestureTextInput>(active)) {
                WbLog::log("---f FGestureTextInput Pointer down");
                sendHostCallback(QStringLiteral("textInputCallback"), true);
            } else if (std::dynamic_pointer_cast<FGestureRectErasure>(active)) {
                WbLog::log("---f FGestureRectErasure Pointer down");
                if (toolCursorSetter) toolCursorSetter(QStringLiteral("eraserD"));
            }
        }
        routeToDispatcher(event, true);
    });
}

void FWhiteBoardStatusState::onPointerMove(const PointerEvent& event) {
    guarded("pointer move", [&] {
        // In laser mode a drag only moves the laser.
        if (cursorState.isLaserMode) {
            _handleCursorMovement(event.position, QStringLiteral("Move"));
            return;
        }
        if (!isToolActive) return;
        // Hover moves and drags whose down was refused have no entry and end here. The last
        // position is kept for onPointerCancel.
        auto it = downPointers.find(event.pointer);
        if (it == downPointers.end()) return;
        it->second.lastPosition = event.position;
        it->second.timeStamp = event.timeStamp;
        const auto& data = GlobalDataManager::instance();
        // An infinite board has no edge to leave, so the edge test is skipped.
        if (data.isInfinity) {
            routeToDispatcher(event, false);
            return;
        }
        const double x = event.position.x();
        const double y = event.position.y();
        const double offX = data.canvasOffsetX;
        const double offY = data.canvasOffsetY;
        const double w = data.drawerWidth;
        const double h = data.drawerHeight;
        // Both limits are shifted by one: with offset 0 and width 1000, x = 1 is already outside,
        // 1000.5 is still inside and 1001 is outside.
        if (x <= offX + 1 || x >= offX + w + 1 || y <= offY + 1 || y >= offY + h + 1) {
            onEdgeExit(event);
            return;
        }
        routeToDispatcher(event, false);
    });
}

// Ends a drag that left the canvas: the position is clamped to the edge, a last move goes there at
// once and the up follows after a delay. With offset 0 and width 1000, a pointer at x = 1200 ends
// at x = 1000.
void FWhiteBoardStatusState::onEdgeExit(const PointerEvent& event) {
    const auto& data = GlobalDataManager::instance();
    const double offX = data.canvasOffsetX;
    const double offY = data.canvasOffsetY;
    const double w = data.drawerWidth;
    const double h = data.drawerHeight;
    const double x = event.position.x();
    const double y = event.position.y();
    const double cx = x <= offX + 1 ? offX : (x >= offX + w + 1 ? offX + w : x);
    const double cy = y <= offY + 1 ? offY : (y >= offY + h + 1 ? offY + h : y);

    // Copied before the erase, which destroys the entry. With it gone, further moves of this
    // pointer are ignored until a new down.
    PointerTrack track = downPointers[event.pointer];
    downPointers.erase(event.pointer);
    isPointerDown = !downPointers.empty();

    PointerEvent move = event;
    move.kind = PointerEvent::Kind::move;
    move.position = QPointF(cx, cy);
    routeToDispatcher(move, false);

    PointerEvent up = move;
    up.kind = PointerEvent::Kind::up;
    ++track.generation;
    track.exitUpPending = true;
    track.exitUp = up;
    track.lastPosition = up.position;
    const int generation = track.generation;
    const int pointer = event.pointer;
    // Moved to its own map, where the timer, the real up, a cancel or a new down can find it.
    exitedPointers[pointer] = track;
    QTimer::singleShot(kEdgeExitUpDelayMs, this, [this, pointer, generation] {
        guarded("edge exit", [&] {
            auto it = exitedPointers.find(pointer);
            if (it == exitedPointers.end() || it->second.generation != generation) return;
            fireExitUp(pointer);
        });
    });
}

void FWhiteBoardStatusState::fireExitUp(int pointer) {
    auto it = exitedPointers.find(pointer);
    if (it == exitedPointers.end()) return;
    // Copied and erased before routing, so whatever the gesture sets off finds no entry and this
    // up is sent once at most.
    const PointerEvent up = it->second.exitUp;
    const bool pending = it->second.exitUpPending;
    exitedPointers.erase(it);
    if (pending) routeToDispatcher(up, false);
}

void FWhiteBoardStatusState::onPointerUp(const PointerEvent& event) {
    guarded("pointer up", [&] {
        // The pointer is up whether or not a tool is still active, so a later move of the same id
        // is never taken for a drag.
        downPointers.erase(event.pointer);
        isPointerDown = !downPointers.empty();
        // With no active tool a pending edge up is discarded, not sent.
        if (!isToolActive) {
            exitedPointers.erase(event.pointer);
            return;
        }
        // An up after an edge exit: the stroke ends at the edge first, then the real up follows.
        fireExitUp(event.pointer);
        routeToDispatcher(event, false);
        afterActiveToolUp();
    });
}

// Ends the stroke as an up at the last position seen on the canvas, not at the position the cancel
// carries. After an edge exit only the pending up is sent, because downPointers no longer holds
// the pointer.
void FWhiteBoardStatusState::onPointerCancel(const PointerEvent& event) {
    guarded("pointer cancel", [&] {
        fireExitUp(event.pointer);
        auto it = downPointers.find(event.pointer);
        if (it == downPointers.end()) return;
        PointerEvent up = event;
        up.kind = PointerEvent::Kind::up;
        up.position = it->second.lastPosition;
        downPointers.erase(it);
        isPointerDown = !downPointers.empty();
        if (isToolActive) routeToDispatcher(up, false);
    });
}

// Puts the released eraser cursor back one frame later. The gesture is tested again at that point,
// since the tool may have changed meanwhile, and the guarded pointer covers a state that is gone
// by then.
void FWhiteBoardStatusState::afterActiveToolUp() {
    const auto dispatcher = localDispatcher();
    if (!dispatcher || !std::dynamic_pointer_cast<FGestureRectErasure>(dispatcher->activeGesture())) return;
    QPointer<FWhiteBoardStatusState> self(this);
    Scheduler::instance().afterNextFrame([self] {
        if (!self) return;
        const auto d = self->localDispatcher();
        if (!d || !std::dynamic_pointer_cast<FGestureRectErasure>(d->activeGesture())) return;
        WbLog::log("---f FGestureRectErasure Pointer Up");
        if (self->toolCursorSetter) self->toolCursorSetter(QStringLiteral("eraser"));
    });
}

// -------------------------------------------------------------------------------------------------
// Redraw-task queue

void FWhiteBoardStatusState::postRepaint(RedrawTask task) {
    redrawTasks.push(std::move(task));
    if (redrawTasks.size() > kMaxRedrawBacklog) {
        // Painting a backlog task by task would lag seconds behind; one full redraw shows the same.
        WbLog::log("---f redraw backlog replaced by a full redraw");
        redrawTasks.requestFullRedraw();
        requestFrame();
    }
    // The first step runs at once when the queue is idle; when it is already running, the call
    // changes nothing.
    _processRedrawQueue();
}

void FWhiteBoardStatusState::setupRedrawCallback() {
    redrawTasks.requestFullRedraw();
    requestFrame();
}

void FWhiteBoardStatusState::requestResizeFrame() {
    // The canvas widget follows canvasSize, whoever changed it (a window event, the host).
    recenterCanvas();
    // Recorded before the frame is requested, because requestFrame reads the resize flag to work
    // out the area to update.
    redrawTasks.requestResize();
    requestFrame();
}

void FWhiteBoardStatusState::_processRedrawQueue() {
    if (isProcessingRedraw) return;
    // Set before the tick, which clears it again when nothing is left. The timer therefore starts
    // only if work or an unpainted frame remains.
    isProcessingRedraw = true;
    onFrameTick();
    if (isProcessingRedraw) frameTimer.start();
}

// Each tick takes one task at most and asks for its frame. If none was taken, the timer stops when
// no task and no frame are left, while an unpainted frame is asked for again.
void FWhiteBoardStatusState::onFrameTick() {
    if (redrawTasks.takeNext(currentPage)) {
        requestFrame();
        return;
    }
    if (!redrawTasks.framePending() && redrawTasks.size() == 0) {
        frameTimer.stop();
        isProcessingRedraw = false;
    } else if (redrawTasks.framePending()) {
        // A window that gets no paint (minimised, covered) must not hold back the layer work of the
        // steps: after a while the owed frame is painted off screen.
        if (!pendingFrameClock.isValid()) pendingFrameClock.start();
        // The clock starts at the first tick that finds the frame unpainted, and afterPaint resets
        // it, so the limit applies to each frame anew.
        if (pendingFrameClock.elapsed() > kOwedFrameMs) {
            paintOffscreen();
        } else {
            requestFrame();
        }
    }
}

void FWhiteBoardStatusState::requestFrame() {
    // Makes paintScreenPicture paint again even when its picture is complete and no task is
    // pending.
    frameOwed = true;
    if (canvas && canvas->isVisible() && !canvas->size().isEmpty()) {
        // Only the frame's own area, when the screen picture keeps the rest; a frame that repaints
        // nothing still needs its paint event, since painting it is what consumes it.
        const std::optional<QRegion> area =
            whiteboardPainter && keepsFramePixels()
                ? whiteboardPainter->frameArea(redrawTasks.redrawModel, redrawTasks.shouldRedraw,
                                               redrawTasks.shouldResize)
                : std::nullopt;
        if (!area) {
            canvas->update();
        } else if (area->isEmpty()) {
            // One pixel is enough to bring the paint event.
            canvas->update(0, 0, 1, 1);
        } else {
            canvas->update(*area);
        }
        return;
    }
    // Requests made while one is waiting share the same off-screen run.
    if (offscreenFrameQueued) return;
    offscreenFrameQueued = true;
    runLater(this, [this] {
        offscreenFrameQueued = false;
        if (!redrawTasks.framePending() || canvasSize.isEmpty() || !whiteboardPainter) return;
        // The canvas may have become visible since the run was queued; the normal paint path then
        // takes over.
        if (canvas && canvas->isVisible() && !canvas->size().isEmpty()) {
            requestFrame();
            return;
        }
        paintOffscreen();
    });
}

// Does what a paint event would do apart from the copy to the widget, including afterPaint, so the
// queue moves on for a hidden window.
void FWhiteBoardStatusState::paintOffscreen() {
    if (canvasSize.isEmpty() || !whiteboardPainter) return;
    (void)paintScreenPicture();
    ++framesPainted;
    afterPaint();
}

// Brings screenPicture up to date and returns what was repainted, in canvas coordinates. The
// region is empty when the picture was reused or the paint threw.
QRegion FWhiteBoardStatusState::paintScreenPicture() {
    QRegion repainted;
    guarded("paint", [&] {
        if (!whiteboardPainter) return;
        const double dpr = getDevicePixelRatio();
        // The picture is in device pixels: 1000 x 562.5 at ratio 2 becomes 2000 x 1125. The lower
        // bound of one pixel keeps the image from being null.
        const QSize pixels = (canvasSize * dpr).toSize().expandedTo(QSize(1, 1));
        if (screenPicture.size() != pixels || screenPicture.devicePixelRatio() != dpr) {
            screenPicture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            screenPicture.setDevicePixelRatio(dpr);
            screenPicture.fill(Qt::transparent);
            // A fresh picture is blank, so the shortcut below must not reuse it.
            screenPictureComplete = false;
        }
        if (screenPictureComplete && !frameOwed && !redrawTasks.framePending()) return;
        // Cleared before painting, so that a frame requested during the paint stays owed.
        frameOwed = false;
        auto frame = whiteboardPainter->getPainter(redrawTasks.redrawModel, redrawTasks.shouldRedraw,
                                                   redrawTasks.shouldResize);
        const std::optional<QRegion> area = whiteboardPainter->frameRegion;
        QPainter p(&screenPicture);
        frame->paint(p, canvasSize);
        p.end();
        screenPictureComplete = true;
        // No region from the painter means that the whole canvas was painted.
        repainted = area ? *area : QRegion(QRect(QPoint(0, 0), canvasSize.toSize()));
    });
    return repainted;
}

void FWhiteBoardStatusState::paintCanvas(QPainter& canvasPainter, const QRegion& region) {
    const QRegion repainted = paintScreenPicture();
    guarded("paint", [&] {
        canvasPainter.save();
        // Source mode replaces the pixels below; blending would let old content show through the
        // transparent parts of the picture.
        canvasPainter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region) {
            canvasPainter.setClipRect(r);
            canvasPainter.drawImage(QPointF(0, 0), screenPicture);
        }
        canvasPainter.restore();
        ++framesPainted;
    });
    // The frame repainted more than this paint shows (its area grew after it was asked for): the
    // rest is copied by the next paint.
    if (canvas && !repainted.isEmpty()) {
        const QRegion rest = repainted - region;
        if (!rest.isEmpty()) canvas->update(rest);
    }
    afterPaint();
}

// Both the visible and the off-screen paint end here. Frame flags and clock are settled before
// frameDrawn and the signal, so whoever reacts to those finds the queue free for the next step.
void FWhiteBoardStatusState::afterPaint() {
    // A paint that did not reach the painter's clearing must not hold the queue for ever.
    if (redrawTasks.framePending()) redrawTasks.onFramePainted();
    pendingFrameClock.invalidate();
    Scheduler::instance().frameDrawn();
    emit framePainted();
}

void FWhiteBoardStatusState::clearRepaintFields() { redrawTasks.onFramePainted(); }

// -------------------------------------------------------------------------------------------------
// Whiteboard size

void FWhiteBoardStatusState::setupScreenRadio(int width, int height) {
    // One bad side rejects the pair, and the former size and ratio stay in force.
    if (!RecordRead::isSaneSide(width) || !RecordRead::isSaneSide(height)) {
        WbLog::log(QStringLiteral("---f whiteboard size ignored: %1 x %2").arg(width).arg(height));
        return;
    }
    auto& data = GlobalDataManager::instance();
    data.boardWidth = width;
    data.boardHeight = height;
    boardAspectRatio = static_cast<double>(width) / static_cast<double>(height);
    const auto& user = data.currentUserInfo;
    // Only a participant on an infinite board refits its graphics now. Otherwise just the stored
    // size and ratio change, and fitCanvas uses the ratio at its next call for a bounded board.
    if (user && user->roleType == FRoleType::participant && data.isInfinity) {
        allTransformBySizeChange(QStringLiteral("---f setupScreenRadio allTransformBySizeChange"));
        data.remoteSizeChanged = true;
        requestResizeFrame();
    }
}

void FWhiteBoardStatusState::allTransformBySizeChange(const QString& logText) {
    if (!pageManager) return;
    const auto active = pageManager->getActivePage();
    if (!active || !active->graphicManager) return;
    WbLog::log(logText);
    // Name labels are cleared on the active page alone, while the refit below covers the pages of
    // the whole manager.
    active->graphicManager->clearAllNameLabel();
    for (const auto& page : pageManager->pages) {
        if (!page || !page->actionManager) continue;
        // The pointers are borrowed from the page's actions and used only within this round of the
        // loop.
        std::vector<FAutoChangeGraphicFrameInterface*> refit;
        for (const auto& action : page->actionManager->getActions()) {
            if (auto* frame = dynamic_cast<FAutoChangeGraphicFrameInterface*>(action.get()))
                refit.push_back(frame);
        }
        // Two passes: each collected action is reset before the first one is updated, so no update
        // meets a neighbour still in its old transform state.
        for (auto* frame : refit) frame->resetTransformState();
        for (auto* frame : refit) frame->updateFrame4CanvasSizeChanged();
    }
}

// Ends selections only; a stroke or another gesture in progress goes on.
void FWhiteBoardStatusState::stopSelectionGestures() {
    for (const auto& dispatcher : gestureDispatchers) {
        if (!dispatcher) continue;
        if (const auto gesture = std::dynamic_pointer_cast<FGestureSelect>(dispatcher->activeGesture())) {
            gesture->stop();
        }
    }
}

// -------------------------------------------------------------------------------------------------
// Window events

void FWhiteBoardStatusState::onWindowResize() {
    // While the user drags, the canvas keeps its size and stays centred; it is re-fitted once the
    // size rests.
    recenterCanvas();
    // Each resize event restarts the single-shot timer, so onWindowResized runs once,
    // kResizeSettleMs after the last of them.
    resizeSettleTimer.start();
}

void FWhiteBoardStatusState::onWindowResized() {
    // The graphics follow the new canvas size: a snapshot being painted is of the old.
    finishPageWork();
    const QSizeF window = getWindowSize();
    const bool infinite = GlobalDataManager::instance().isInfinity;
    const QSizeF fitted = fitCanvas(window.width(), window.height(), boardAspectRatio, infinite);
    if (fitted.isEmpty()) return;  // a minimised or empty window keeps the last canvas
    canvasSize = withinMemoryBudget(fitted);
    recenterCanvas();
    if (isOwner() && infinite && canvasSizeSender) {
        // The canvas is the window, unless the memory budget shrank it: the peers get what we have.
        canvasSizeSender(static_cast<int>(canvasSize.width()), static_cast<int>(canvasSize.height()));
    }
    if (laserRescaler) laserRescaler(canvasSize.width(), canvasSize.height());
    // Comes last, when canvasSize and the pointer offsets already hold the new values.
    requestResizeFrame();
}

void FWhiteBoardStatusState::onWindowClose() {
    guarded("window close", [this] {
        WbLog::log("窗口即将关闭");
        // A snapshot under way is written, or its host told that it was not, before the board ends.
        finishPageWork();
        if (sessionCloser) sessionCloser();
        // Follows the session's close, so a write handed over up to that point is still included.
        snapshotWriter.finish(SnapshotWriter::kWayOutWaitMs);
    });
}

// -------------------------------------------------------------------------------------------------
// Seams

void FWhiteBoardStatusState::sendHostCallback(const QString& method, const ordered_json& message) {
    if (!hostCallback) {
        // Only the method's name is logged; the message itself stays out of the log.
        WbLog::log(QStringLiteral("---f no host, callback dropped: ") + method);
        return;
    }
    hostCallback(method, message);
}

void FWhiteBoardStatusState::sendActionDataAsync(const std::shared_ptr<FPage>& page,
                                                 const std::shared_ptr<FAction>& action, qint64 timestampMs) {
    if (!actionSender) return;  // no remote session: nothing is sent
    actionSender(page, action, timestampMs);
}
