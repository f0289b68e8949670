/*
 * Turns mouse events in laser mode into a local dot, a hidden or restored system cursor, and JSON
 * samples for laserSink. enableCustomCursor has to come first, because _handleCursorMovement
 * ignores events outside laser mode. The last sent position and the settle timer together decide
 * which moves are sent; _resetTracking drops both on enter, on exit and when laser mode ends.
 */
#include "ui/cursor_indicator/screen_cursor_state.h"

#include <QLineF>

#include "platform/wb_clock.h"
#include "platform/wb_log.h"
#include "ui/cursor_indicator/cursor_controller.h"
#include "ui/cursor_indicator/laser_record.h"
#include "ui/cursor_indicator/local_cursor_controller.h"

namespace {
// A new sample goes out once the mouse has moved this far from the last one sent.
constexpr double kSendStepPx = 8.0;
// After the last move the final position goes out this much later.
constexpr int kSettleMs = 100;
}  // namespace

ScreenCursorState::ScreenCursorState(LocalCursorController& localCursorController,
                                     CursorController& cursorController, TimerSource& timers)
    : localCursorController_(localCursorController), cursorController_(cursorController), timers_(timers) {}

ScreenCursorState::~ScreenCursorState() = default;

void ScreenCursorState::requestRebuild() {
    if (rebuild) rebuild();
}

void ScreenCursorState::_updateCursorByDiy(const QCursor& cursor) {
    isCustomCursorShown = true;
    currentCursor = cursor;
    requestRebuild();
}

void ScreenCursorState::disableCustomCursor() {
    if (isLaserMode) {
        // Peers would otherwise keep showing our dot, and a pending settle sample would revive it.
        if (isLocalLaserVisible) _sendRemoteData(localCursorController_.position(), QStringLiteral("Exit"));
        _resetTracking();
        isLaserMode = false;
        // Has to follow the Exit record, which takes its position from this controller; clearing
        // first would send the place of (0, 0) instead.
        localCursorController_.clear();
        isLocalLaserVisible = false;
    }
    if (isCustomCursorShown) {
        isCustomCursorShown = false;
        currentCursor = QCursor(Qt::ArrowCursor);
        requestRebuild();
    }
}

void ScreenCursorState::enableCustomCursor() {
    if (setToolActive) setToolActive(false);
    isLaserMode = true;
    cursorController_.setVisible(false);
    isCustomCursorShown = false;
}

void ScreenCursorState::_updateCursor(const QCursor& cursor) {
    if (!isLaserMode) return;
    currentCursor = cursor;
    requestRebuild();
}

void ScreenCursorState::_handleCursorMovement(QPointF windowPoint, const QString& kind) {
    if (!isLaserMode) return;
    const bool enter = kind == QLatin1String("Enter");
    const bool move = kind == QLatin1String("Move");
    const bool exit = kind == QLatin1String("Exit");
    if (!enter && !move && !exit) return;
    isLocalLaserVisible = enter || move;
    if (isLocalLaserVisible) {
        localCursorController_.addPoint(windowPoint);
        _updateCursor(QCursor(Qt::BlankCursor));
    } else {
        localCursorController_.clear();
        _updateCursor(QCursor(Qt::ArrowCursor));
    }
    if (move) {
        // The distance counts from the last point sent, not from the last event, so slow movement
        // adds up: after a send at x = 0, x = 5 is held back and x = 9 goes out. With no point
        // sent yet, the move goes out at once.
        if (!lastSentLaserPosition || QLineF(*lastSentLaserPosition, windowPoint).length() >= kSendStepPx) {
            _sendRemoteData(windowPoint, QStringLiteral("Move"));
            lastSentLaserPosition = windowPoint;
        }
        // Each move puts a new timer in place of the previous one. If the mouse stops at x = 13
        // after a send at x = 9, the 4 pixels are below the step, and this timer delivers the
        // final point.
        laserSettleTimer = timers_.startSingleShot(kSettleMs, [this, windowPoint] {
            laserSettleTimer.reset();
            if (!isLaserMode) return;
            // Skips the settle sample when the last move was itself sent, so peers do not get the
            // same point twice.
            if (lastSentLaserPosition != windowPoint) {
                _sendRemoteData(windowPoint, QStringLiteral("Move"));
                lastSentLaserPosition = windowPoint;
            }
        });
        return;
    }
    // Enter and exit go out whatever the distance. The reset after them lets the next move go out
    // at once and keeps a pending settle sample from following an exit with an active "Move".
    _sendRemoteData(windowPoint, kind);
    _resetTracking();
}

void ScreenCursorState::_sendRemoteData(QPointF windowPoint, const QString& kind) {
    if (!laserSink) return;
    const LaserRecord record = LaserRecord::fromWindowPoint(windowPoint, kind, WbClock::nowMs());
    laserSink(record.toJson().dump());
}

void ScreenCursorState::_resetTracking() {
    lastSentLaserPosition.reset();
    laserSettleTimer.reset();
}
