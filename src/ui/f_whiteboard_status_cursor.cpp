/*
 * Connects cursorState to the screen through callbacks: rebuild puts its current cursor on the
 * canvas, and laserSink passes its laser JSON on to the peers. Local pointer moves enter at
 * onCanvasMouseRegion and reach cursorState only in laser mode. initCursors sets up the callbacks
 * and overlay widgets before cursorController starts listening, and disposeCursors resets the
 * cursor and disposes both controllers.
 */
#include <QWidget>
#include <exception>

#include "platform/wb_log.h"
#include "ui/alert_banner.h"
#include "ui/cursor_indicator/cursor_indicator.h"
#include "ui/cursor_indicator/cursor_registry.h"
#include "ui/f_whiteboard_status_state.h"

// The cursor and laser members of the screen state: tool cursors over the canvas, the local laser
// sent to the peers, the peers' laser dot, and the warning banner's widget.

void FWhiteBoardStatusState::initCursors() {
    cursorState.rebuild = [this] {
        if (canvas) canvas->setCursor(cursorState.currentCursor);
    };
    cursorState.setToolActive = [this](bool active) { isToolActive = active; };
    // laserSender is looked up at each call, so it may be assigned after this point; while it is
    // empty, samples are dropped.
    cursorState.laserSink = [this](const std::string& json) {
        if (laserSender) laserSender(json);
    };
    // The previous custom cursor is switched off before the registry's cursor for the key is
    // applied.
    toolCursorSetter = [this](const QString& key) {
        disableCustomCursor();
        _updateCursorByDiy(toolCursor(key));
    };
    laserRescaler = [this](double w, double h) { cursorController.updateCursorPosition(w, h); };
    if (canvas) {
        // Hover moves are the laser's mouse region.
        canvas->setMouseTracking(true);
        canvas->setCursor(cursorState.currentCursor);
    }
    // The null checks keep a repeated call from building a second banner or indicator.
    if (screen && !alertBanner) {
        alertBanner = new AlertBanner(screen);
        connect(alertBanner, &AlertBanner::closeRequested, this, [this] {
            // dismissAlert also clears the stored message; with no dismisser set, only the widget
            // is emptied.
            if (alertDismisser) {
                alertDismisser();
            } else {
                showAlertBanner(std::nullopt);
            }
        });
    }
    // Created after the banner and raised, so the laser dot starts out on top of it.
    if (screen && !cursorIndicator) cursorIndicator = _buildCursorIndicator(screen);
    cursorController.startListening();
}

void FWhiteBoardStatusState::disposeCursors() {
    _resetTracking();
    cursorState.currentCursor = QCursor(Qt::ArrowCursor);
    // The arrow is set on the canvas directly, so this does not depend on the rebuild callback.
    if (canvas) canvas->setCursor(cursorState.currentCursor);
    localCursorController.dispose();
    cursorController.dispose();
}

QCursor FWhiteBoardStatusState::toolCursor(const QString& key) const {
    return CursorRegistry::instance().cursor(key);
}

void FWhiteBoardStatusState::_updateCursorByDiy(const QCursor& cursor) {
    cursorState._updateCursorByDiy(cursor);
}

void FWhiteBoardStatusState::disableCustomCursor() { cursorState.disableCustomCursor(); }

void FWhiteBoardStatusState::enableCustomCursor() { cursorState.enableCustomCursor(); }

void FWhiteBoardStatusState::_updateCursor(const QCursor& cursor) { cursorState._updateCursor(cursor); }

void FWhiteBoardStatusState::_handleCursorMovement(QPointF windowPoint, const QString& kind) {
    cursorState._handleCursorMovement(windowPoint, kind);
}

void FWhiteBoardStatusState::_sendRemoteData(QPointF windowPoint, const QString& kind) {
    cursorState._sendRemoteData(windowPoint, kind);
}

void FWhiteBoardStatusState::_resetTracking() { cursorState._resetTracking(); }

CursorIndicator* FWhiteBoardStatusState::_buildCursorIndicator(QWidget* parent) {
    // The indicator is given both controllers, the local laser's and the peers', and is a child of
    // the given parent, which deletes it.
    auto* indicator = new CursorIndicator(cursorState, localCursorController, cursorController, parent);
    indicator->show();
    indicator->raise();
    return indicator;
}

void FWhiteBoardStatusState::onCanvasMouseRegion(const QString& kind, QPointF windowPoint) {
    // An entry from the window system: nothing may escape into the event loop.
    try {
        if (cursorState.isLaserMode) _handleCursorMovement(windowPoint, kind);
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("mouse region failed: ") + QString::fromUtf8(e.what()));
    }
}

void FWhiteBoardStatusState::showAlertBanner(const std::optional<AlertMessage>& message) {
    // Without a screen no banner was built, and the call does nothing. An empty message is passed
    // on like any other.
    if (!alertBanner) return;
    alertBanner->setMessage(message);
    // The laser dot stays in front of the banner.
    if (cursorIndicator) cursorIndicator->raise();
}
