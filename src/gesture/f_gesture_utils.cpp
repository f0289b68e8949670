/*
 * Converts window positions into fractions of the canvas, reading the drawer size and offset at
 * each call, so a resize changes later results only.
 */
#include "gesture/f_gesture_utils.h"

#include <cmath>

#include "model/f_global_data_manager.h"

FGestureUtils& FGestureUtils::getInstance() {
    static FGestureUtils utils;
    return utils;
}

QPointF FGestureUtils::normalize(QPointF windowPosition) {
    const auto& g = GlobalDataManager::instance();
    // With offset 100 and width 800, window x 500 gives 0.5 and x 60 gives -0.05, as nothing is
    // clamped.
    const double x = g.drawerWidth > 0 ? (windowPosition.x() - g.canvasOffsetX) / g.drawerWidth : 0.0;
    const double y = g.drawerHeight > 0 ? (windowPosition.y() - g.canvasOffsetY) / g.drawerHeight : 0.0;
    return {x, y};
}

PenPoint FGestureUtils::penPointOf(const PointerEvent& event) {
    // A device that reports no usable pressure draws at full pressure rather than at none.
    const double pressure = std::isfinite(event.pressure) ? event.pressure : 1.0;
    return PenPoint(normalize(event.position), event.timeStamp, pressure, 1);
}
