/*
 * Holds the local laser point and signals only when a different point arrives; after dispose the
 * point is still stored, but no signal goes out.
 */
#include "ui/cursor_indicator/local_cursor_controller.h"

LocalCursorController::LocalCursorController(QObject* parent) : QObject(parent) {}

void LocalCursorController::addPoint(QPointF point) { setPosition(point); }

void LocalCursorController::clear() { setPosition(QPointF(0, 0)); }

void LocalCursorController::dispose() { disposed_ = true; }

void LocalCursorController::setPosition(QPointF point) {
    if (point == position_) return;
    position_ = point;
    if (!disposed_) emit positionChanged(position_);
}
