/*
 * Builds strokes and a whole board page for the painting benchmarks, and drives the page's frames
 * by hand instead of through a window. A change to the page reaches the image in two steps:
 * `drain` runs the painter's message queue, which posts redraw tasks to the screen, and `frames`
 * takes those tasks one by one and paints them into `target`. `strokesNear` and `paintAreas` go
 * round that path and draw the strokes they find straight into an image.
 */
#include "bench_page.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "graphic/graphic_spatial_index.h"

#include "graphic/f_graphic_manager.h"
#include "graphic/pen/pen_point.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "page/f_page_manager.h"
#include "painter/custom_painter/empty_bg_drawable.h"

namespace bench {

FGraphicTracePtr pageStroke(int seed, QSizeF canvas, PenType pen) {
    auto g = std::make_shared<FGraphicTrace>();
    g->gid = QStringLiteral("s%1").arg(seed);
    g->setCanvasSize(static_cast<int>(canvas.width()), static_cast<int>(canvas.height()));
    g->setPen(pen);
    g->setPenColor(Qt::black);
    g->setPenSize(4);
    // Positions are fractions of the canvas. Seed 7 starts at 259 / 1000 * 0.9 = 0.2331 across and
    // 637 / 1000 * 0.9 = 0.5733 down; the factor 0.9 leaves room before the right edge for the
    // stroke's own length of 29 * 0.003 = 0.087.
    const double x = (seed * 37 % 1000) / 1000.0 * 0.9;
    const double y = (seed * 91 % 1000) / 1000.0 * 0.9;
    QList<PenPoint> points;
    for (int i = 0; i < 30; ++i) {
        points.append(PenPoint(QPointF(x + i * 0.003, y + 0.02 * std::sin(i * 0.5)), 1000 + i * 16));
    }
    g->setPointList(points);
    g->setTransformedPointList();
    g->kind = FGraphic::kindFinishedTrace;
    return g;
}

FGraphicTracePtr sampledTrace(PenType pen, int points, int offset) {
    auto t = std::make_shared<FGraphicTrace>();
    t->setCanvasSize(1600, 900);
    t->setPen(pen);
    t->setPenColor(Qt::black);
    t->setPenSize(6);
    for (int i = offset; i < offset + points; ++i) {
        // x wraps every 520 samples (1560 / 3), so a longer stroke jumps from the right side back
        // to 20 and crosses the canvas again.
        const double x = 20 + std::fmod(i * 3.0, 1560.0);
        // At the 16.16 fixed-point positions a pointer reports.
        const double y = std::round((450 + 200 * std::sin(i * 0.05)) * 65536.0) / 65536.0;
        t->addPoint(PenPoint(QPointF(x / 1600.0, y / 900.0), 1000 + 20LL * i, 0.6));
    }
    t->end(std::nullopt);
    return t;
}

void BenchScreen::frame(FWhiteBoardPainter& painter) {
    redraws.takeNext();
    QPainter p(&target);
    painter.getPainter(redraws.redrawModel, redraws.shouldRedraw, redraws.shouldResize)->paint(p, kCanvas);
}

void BenchScreen::frames(FWhiteBoardPainter& painter) {
    for (int guard = 0; guard < 100; ++guard) {
        // The first pass paints even when no task was waiting; later passes stop as soon as the
        // queue is empty. The limit of 100 frames ends the loop if painting keeps posting new
        // tasks.
        if (!redraws.takeNext() && guard > 0) return;
        if (areas && redraws.redrawModel && redraws.redrawModel->area && !redraws.shouldRedraw &&
            !redraws.shouldResize) {
            areas->push_back(*redraws.redrawModel->area);
        }
        QPainter p(&target);
        painter.getPainter(redraws.redrawModel, redraws.shouldRedraw, redraws.shouldResize)
            ->paint(p, kCanvas);
    }
}

BenchPage::BenchPage(int count) {
    // These sizes and offsets are global, so building a page changes them for whatever runs next
    // in the same process.
    auto& data = GlobalDataManager::instance();
    data.drawerWidth = static_cast<int>(kCanvas.width());
    data.drawerHeight = static_cast<int>(kCanvas.height());
    // Whiteboard pixels are canvas pixels: strokes 4 pixels wide.
    data.boardWidth = data.drawerWidth;
    data.boardHeight = data.drawerHeight;
    data.canvasOffsetX = 0;
    data.canvasOffsetY = 0;
    screen.pageManager = std::make_shared<FPageManager>(1920, 1080);
    screen.pageManager->addPage(page);
    screen.pageManager->selectPage(0);
    page->setPainter(&painter);
    painter.setWhiteboardStatus(&screen);
    screen.redraws.requestResize();
    screen.frames(painter);
    page->setBackground(std::make_shared<EmptyBgDrawable>());
    drain();
    strokes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        strokes.push_back(pageStroke(i));
        page->graphicManager->addGraphic(strokes.back());
    }
    redrawAll();
}

// The page is shared and can outlive this object, while `painter` is a member and cannot, so the
// page must let go of it here.
BenchPage::~BenchPage() { page->setPainter(nullptr); }

void BenchPage::drain() { painter.messageQueue->drain(); }

void BenchPage::show() {
    drain();
    screen.frames(painter);
    benchmark::DoNotOptimize(screen.target.constBits());
}

void BenchPage::redrawAll() {
    screen.redraws.requestFullRedraw();
    screen.frames(painter);
}

}  // namespace bench

namespace bench {

// The strokes come back as raw pointers, usable only while the graphics they point to stay alive.
// A stroke that reaches two areas is listed under both, and an area wholly off the canvas gets no
// entry, so the result can be shorter than `areas`.
std::vector<BenchPage::AreaStrokes> BenchPage::strokesNear(const std::vector<DirtyRect>& areas) const {
    std::vector<AreaStrokes> out;
    const QRectF whole(QPointF(0, 0), kCanvas);
    for (const DirtyRect& a : areas) {
        // The region a repaint re-records: whole pixels, grown for antialiasing and caps.
        AreaStrokes area{QRectF(a.grown(4).toRectF().toAlignedRect()).intersected(whole), {}};
        if (area.clip.isEmpty()) continue;
        for (FGraphic* g : page->graphicManager->spatialIndex.query(DirtyRect::fromRect(area.clip).grown(4))) {
            auto* t = dynamic_cast<FGraphicTrace*>(g);
            if (t == nullptr || !t->visible) continue;
            // A stroke that only passes near the area by its box has nothing to paint there.
            const double margin = std::max(0.0, t->paintWidth()) + 4;
            if (!t->strokePathNear(area.clip.adjusted(-margin, -margin, margin, margin)).isEmpty())
                area.strokes.push_back(t);
        }
        out.push_back(std::move(area));
    }
    return out;
}

void BenchPage::paintAreas(QImage& image, const std::vector<AreaStrokes>& areas) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (const AreaStrokes& area : areas) {
        p.setClipRect(area.clip);
        for (FGraphicTrace* stroke : area.strokes) {
            // Shown when its area was found; a later step of the same run may have hidden it again.
            const bool shown = stroke->visible;
            stroke->visible = true;
            stroke->draw(p);
            stroke->visible = shown;
        }
    }
}

}  // namespace bench
