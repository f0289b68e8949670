#pragma once

#include <QCursor>
#include <QPointF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "utils/timer_source.h"

class CursorController;
class LocalCursorController;

// The screen's cursor and laser state: the tool cursor over the canvas, laser mode, and the local
// laser's sending to the peers (an 8-pixel rule plus one settling sample 100 ms after the mouse
// stops). The whiteboard screen holds one and forwards its cursor and laser members here.
class ScreenCursorState {
public:
    ScreenCursorState(LocalCursorController& localCursorController, CursorController& cursorController,
                      TimerSource& timers = TimerSource::standard());
    ~ScreenCursorState();

    // A rebuild of the screen that repaints nothing (the canvas takes `currentCursor`).
    std::function<void()> rebuild;
    // Sets the screen's tool activity (laser mode switches the tools off).
    std::function<void(bool)> setToolActive;
    // Hands one laser record's JSON text to the session; unset (or a no-op) without a session.
    std::function<void(const std::string&)> laserSink;

    void _updateCursorByDiy(const QCursor& cursor);
    // Leaves laser mode (telling the peers the laser is gone) and drops a tool cursor.
    void disableCustomCursor();
    // Enters laser mode.
    void enableCustomCursor();
    // Only in laser mode: shows a system cursor over the canvas.
    void _updateCursor(const QCursor& cursor);
    // The mouse region's enter ("Enter"), exit ("Exit") and hover or drag ("Move") in laser mode.
    void _handleCursorMovement(QPointF windowPoint, const QString& kind);
    void _sendRemoteData(QPointF windowPoint, const QString& kind);
    void _resetTracking();

    QCursor currentCursor{Qt::ArrowCursor};
    bool isCustomCursorShown = false;
    bool isLaserMode = false;
    bool isLocalLaserVisible = false;
    std::optional<QPointF> lastSentLaserPosition;
    std::unique_ptr<TimerHandle> laserSettleTimer;

private:
    void requestRebuild();

    LocalCursorController& localCursorController_;
    CursorController& cursorController_;
    TimerSource& timers_;
};
