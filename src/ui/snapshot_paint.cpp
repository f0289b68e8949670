#include "ui/snapshot_paint.h"

#include <QPainter>
#include <algorithm>

#include "graphic/f_graphic_manager.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "ui/banded_canvas_painter.h"

namespace {
void setUp(QPainter& canvas) {
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
}
}  // namespace

SnapshotPaint::SnapshotPaint(const FPage& page, bool withGround) : run(BandedCanvasPainter::kMinGraphicsForBands) {
    const auto& data = GlobalDataManager::instance();
    // Never 0 x 0: painting on an empty image fails.
    const int w = std::max(1, data.drawerWidth);
    const int h = std::max(1, data.drawerHeight);
    image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return;
    image.fill(Qt::transparent);
    if (page.graphicManager) graphics = page.graphicManager->drawingList;
    if (!withGround) return;
    QPainter canvas(&image);
    setUp(canvas);
    page.paintSnapShotGround(canvas, QSizeF(w, h));
}

bool SnapshotPaint::paintUntil(std::chrono::steady_clock::time_point deadline) {
    if (image.isNull()) return true;
    QPainter canvas(&image);
    setUp(canvas);
    const bool atOnce = deadline == std::chrono::steady_clock::time_point::max();
    // At least one run a call, however short the slice.
    while (next < graphics.size()) {
        const auto began = std::chrono::steady_clock::now();
        const qsizetype count = atOnce ? graphics.size() - next : std::min(run, graphics.size() - next);
        BandedCanvasPainter::paint(canvas, graphics.mid(next, count));
        next += count;
        const auto now = std::chrono::steady_clock::now();
        if (atOnce || next == graphics.size()) break;
        if (now >= deadline) return false;
        // Runs stay a fraction of the slice: a run of many graphics paints in pieces on every
        // core, and the last run of a slice may end past its deadline by one run.
        if ((now - began) * 4 < deadline - began)
            run = std::min<qsizetype>(run * 2, 4096);
        else if ((now - began) * 2 > deadline - began)
            run = std::max<qsizetype>(run / 2, 1);
    }
    // What it painted is in the picture: nothing of the page's graphics is held any longer.
    graphics.clear();
    return true;
}
