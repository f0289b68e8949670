#include "ui/banded_canvas_painter.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QRectF>
#include <QRegion>
#include <QThread>
#include <QThreadPool>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_type.h"
#include "model/f_global_data_manager.h"
#include "platform/wb_log.h"

namespace {

bool skipped(const FGraphic* g) { return g == nullptr || g->kind == FGraphic::kindNameLabel; }

// Graphics whose paint reads and writes nothing but the painter: they may paint in several bands
// at once. Others still rebuild cached paths in their paint and are painted under one lock.
bool paintsReadOnly(const FGraphic& g) { return g.getType() == FGraphicType::typeTrace; }

struct Entry {
    FGraphic* graphic;
    double top;  // device rows the graphic may paint, antialiasing margin included
    double bottom;
    bool readOnly;
};

QThreadPool& bandPool() {
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        pool.setExpiryTimeout(30000);
        return true;
    }();
    (void)sized;
    return pool;
}

void paintSingle(QPainter& canvas, const std::vector<FGraphic*>& list) {
    for (FGraphic* g : list) {
        if (!skipped(g)) g->draw(canvas);
    }
}

}  // namespace

int BandedCanvasPainter::bandsFor(qsizetype graphics) {
    if (graphics < kMinGraphicsForBands) return 1;
    return std::max(1, QThread::idealThreadCount());
}

void BandedCanvasPainter::paint(QPainter& canvas, const GraphicList& list, int bands) {
    std::vector<FGraphic*> graphics;
    graphics.reserve(static_cast<std::size_t>(list.size()));
    for (const auto& g : list) graphics.push_back(g.get());
    paint(canvas, graphics, bands);
}

void BandedCanvasPainter::paint(QPainter& canvas, const std::vector<FGraphic*>& list, int bands) {
    const bool chosen = bands <= 0;
    if (chosen) bands = bandsFor(static_cast<qsizetype>(list.size()));
    auto* image = dynamic_cast<QImage*>(canvas.device());
    const QTransform toDevice = canvas.deviceTransform();
    // Bands write rows straight into the image: only an unshared 32-bit image, and a clip that is
    // one rectangle on whole device pixels.
    if (bands <= 1 || image == nullptr || image->isNull() || !image->isDetached() || image->depth() != 32 ||
        toDevice.type() > QTransform::TxScale) {
        paintSingle(canvas, list);
        return;
    }
    QRect area = image->rect();
    if (canvas.hasClipping()) {
        const QRectF mapped = toDevice.mapRect(canvas.clipBoundingRect());
        if (canvas.clipRegion().rectCount() != 1 || mapped != QRectF(mapped.toAlignedRect())) {
            paintSingle(canvas, list);
            return;
        }
        area = mapped.toAlignedRect().intersected(area);
        if (area.isEmpty()) return;
    }
    const int height = area.height();
    // A band must be tall enough that most graphics in it do not reach past it; one asked for
    // holds at least a row.
    bands = std::min(bands, std::max(1, height / (chosen ? kMinBandRows : 1)));
    if (bands <= 1) {
        paintSingle(canvas, list);
        return;
    }

    // On this thread, before any band starts: every bound (strokes cache their boxes there) and
    // the size ratio the paints read.
    (void)GlobalDataManager::instance().getSizeRadio();
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(list.size()));
    for (FGraphic* g : list) {
        if (skipped(g) || !g->visible) continue;
        const DirtyRect b = g->getBound();
        Entry e{g, -INFINITY, INFINITY, paintsReadOnly(*g)};
        // Other graphics may build the path their bound comes from in their first paint: they
        // are painted in every band.
        if (e.readOnly && std::isfinite(b.left + b.top + b.right + b.bottom)) {
            // A stroke's antialiased edge and caps can reach a few pixels past its bound.
            const QRectF rows = toDevice.mapRect(b.grown(4).toRectF());
            e.top = rows.top() - 2;
            e.bottom = rows.bottom() + 2;
        }
        entries.push_back(e);
    }

    const QPainter::RenderHints hints = canvas.renderHints();
    const double dpr = image->devicePixelRatio();
    std::vector<QImage> results(static_cast<std::size_t>(bands));
    std::vector<int> tops(static_cast<std::size_t>(bands) + 1);
    for (int i = 0; i <= bands; ++i) {
        tops[static_cast<std::size_t>(i)] = area.top() + static_cast<int>(qint64(height) * i / bands);
    }
    QMutex shared;  // graphics that are not read-only paint one at a time
    std::atomic<int> failures{0};

    const auto paintBand = [&](int i) {
        try {
            const int top = tops[static_cast<std::size_t>(i)];
            const int rows = tops[static_cast<std::size_t>(i) + 1] - top;
            QImage band = image->copy(area.left(), top, area.width(), rows);
            // The band's painter maps as the canvas's does, shifted to the band's first pixel, and
            // is clipped to the band, so strokes paint only the segments that reach it.
            band.setDevicePixelRatio(dpr);
            QPainter p(&band);
            p.setRenderHints(hints);
            p.setClipRect(QRectF(0, 0, area.width() / dpr, rows / dpr));
            p.setWorldTransform(toDevice * QTransform::fromTranslate(-area.left(), -top) *
                                QTransform::fromScale(1.0 / dpr, 1.0 / dpr));
            for (const Entry& e : entries) {
                if (e.bottom < top || e.top > top + rows) continue;
                if (e.readOnly) {
                    e.graphic->draw(p);
                } else {
                    QMutexLocker lock(&shared);
                    e.graphic->draw(p);
                }
            }
            p.end();
            results[static_cast<std::size_t>(i)] = std::move(band);
        } catch (...) {
            failures.fetch_add(1);
        }
    };

    QThreadPool& pool = bandPool();
    for (int i = 1; i < bands; ++i) pool.start([&paintBand, i] { paintBand(i); });
    paintBand(0);
    pool.waitForDone();

    if (failures.load() > 0) {
        // A band that failed leaves the picture as one thread paints it.
        WbLog::log(QStringLiteral("---f banded paint: %1 band(s) failed, painted on one thread")
                       .arg(failures.load()));
        paintSingle(canvas, list);
        return;
    }
    uchar* bits = image->bits();
    const qsizetype line = image->bytesPerLine();
    const std::size_t rowBytes = static_cast<std::size_t>(area.width()) * 4;
    for (int i = 0; i < bands; ++i) {
        const QImage& band = results[static_cast<std::size_t>(i)];
        const int top = tops[static_cast<std::size_t>(i)];
        for (int y = 0; y < band.height(); ++y) {
            std::memcpy(bits + (top + y) * line + qsizetype(area.left()) * 4, band.constScanLine(y),
                        rowBytes);
        }
    }
}
