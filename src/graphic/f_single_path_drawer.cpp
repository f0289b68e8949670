/*
 * Strokes a path held by pointer, logging a length-based count before each draw.
 */
#include "graphic/f_single_path_drawer.h"

#include <cmath>

#include "model/utils.h"
#include "platform/dashed_path.h"
#include "platform/wb_log.h"

FSinglePathDrawer::FSinglePathDrawer() {
    paint.style = WbPaint::Style::Stroke;
    paint.isAntiAlias = true;
    paint.blendMode = QPainter::CompositionMode_SourceOver;
}

void FSinglePathDrawer::draw(QPainter& canvas) const {
    if (path == nullptr) return;
    // An empty path is only logged; the drawing still goes ahead.
    if (Utils::isPathEmpty(*path)) WbLog::log("path is empty:::::::::::::");
    printPathPoints(*path);
    paint.drawPath(canvas, *path);
}

void FSinglePathDrawer::printPathPoints(const QPainterPath& path) {
    long long n = 0;
    for (const double length : DashedPath::contourLengths(path)) {
        // Rounds down per contour: lengths 25 and 19 give 2 + 1 = 3. Converting a non-finite value
        // to an integer would be undefined.
        if (std::isfinite(length)) n += static_cast<long long>(std::floor(length / 10.0));
    }
    WbLog::log(QStringLiteral("Path contains ") + QString::number(n) + QStringLiteral(" points."));
}
