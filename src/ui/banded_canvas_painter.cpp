#include "ui/banded_canvas_painter.h"

#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QSemaphore>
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
#include "model/f_global_data_manager.h"
#include "platform/wb_log.h"

namespace {

bool skipped(const FGraphic* g) { return g == nullptr || g->kind == FGraphic::kindNameLabel; }

struct Entry {
    FGraphic* graphic;
    double top;  // device rows the graphic may paint, antialiasing margin included
    double bottom;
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

int paintSingle(QPainter& canvas, const std::vector<FGraphic*>& list) {
    for (FGraphic* g : list) {
        if (!skipped(g)) g->draw(canvas);
    }
    return 1;
}

// Row tops of `pieces` pieces of `area` holding about the same work, each at least `minRows` rows
// (`pieces` + 1 values, the last the area's bottom edge). A graphic's work is spread evenly over
// the rows it may paint; it grows with its size, and every graphic costs something however small.
std::vector<int> cutPieces(const std::vector<Entry>& entries, const QRect& area, int pieces, int minRows,
                           int align) {
    const int height = area.height();
    std::vector<double> change(static_cast<std::size_t>(height) + 1, 0.0);  // of the work per row
    double total = 0;
    for (const Entry& e : entries) {
        if (e.bottom < area.top() || e.top > area.top() + height) continue;  // in no piece
        const int from = std::clamp(static_cast<int>(std::floor(e.top)) - area.top(), 0, height - 1);
        const int to = std::clamp(static_cast<int>(std::ceil(e.bottom)) - area.top(), from + 1, height);
        const double work = 1.0 + (to - from) / 32.0;
        change[static_cast<std::size_t>(from)] += work / (to - from);
        change[static_cast<std::size_t>(to)] -= work / (to - from);
        total += work;
    }
    std::vector<double> before(static_cast<std::size_t>(height) + 1, 0.0);  // work above each row
    double perRow = 0;
    for (int r = 0; r < height; ++r) {
        perRow += change[static_cast<std::size_t>(r)];
        before[static_cast<std::size_t>(r) + 1] = before[static_cast<std::size_t>(r)] + perRow;
    }
    std::vector<int> tops(static_cast<std::size_t>(pieces) + 1);
    tops[0] = area.top();
    tops[static_cast<std::size_t>(pieces)] = area.top() + height;
    for (int k = 1; k < pieces; ++k) {
        int row = total > 0
                      ? static_cast<int>(std::lower_bound(before.begin(), before.end(), total * k / pieces) -
                                         before.begin())
                      : static_cast<int>(qint64(height) * k / pieces);
        // Every piece keeps its rows, and leaves enough for the pieces after it.
        const int earliest = tops[static_cast<std::size_t>(k) - 1] - area.top() + minRows;
        const int latest = height - (pieces - k) * minRows;
        row = std::clamp(row, earliest, latest);
        // On a whole logical pixel: text is placed on logical pixels, so a piece starting between
        // two would shift glyphs against a single-threaded paint.
        const int off = (area.top() + row) % align;
        if (off != 0 && row - off >= earliest) {
            row -= off;
        } else if (off != 0 && row + align - off <= latest) {
            row += align - off;
        }
        tops[static_cast<std::size_t>(k)] = area.top() + row;
    }
    return tops;
}

}  // namespace

int BandedCanvasPainter::bandsFor(qsizetype graphics, int minGraphics) {
    if (graphics < minGraphics) return 1;
    return std::max(1, QThread::idealThreadCount());
}

int BandedCanvasPainter::paint(QPainter& canvas, const GraphicList& list, int bands) {
    std::vector<FGraphic*> graphics;
    graphics.reserve(static_cast<std::size_t>(list.size()));
    for (const auto& g : list) graphics.push_back(g.get());
    return paint(canvas, graphics, bands);
}

int BandedCanvasPainter::paint(QPainter& canvas, const std::vector<FGraphic*>& list, int bands) {
    return paint(canvas, list, bands, Choice{});
}

int BandedCanvasPainter::paint(QPainter& canvas, const std::vector<FGraphic*>& list, int bands, Choice choice) {
    const bool chosen = bands <= 0;
    int threads = chosen ? bandsFor(static_cast<qsizetype>(list.size()), choice.minGraphics)
                         : std::min(bands, std::max(1, QThread::idealThreadCount()));
    int pieces = chosen ? threads : bands;
    auto* image = dynamic_cast<QImage*>(canvas.device());
    const QTransform toDevice = canvas.deviceTransform();
    // Pieces write rows straight into the image: only an unshared 32-bit image, and a clip that is
    // one rectangle on whole device pixels.
    if (threads <= 1 || pieces <= 1 || image == nullptr || image->isNull() || !image->isDetached() ||
        image->depth() != 32 || toDevice.type() > QTransform::TxScale) {
        return paintSingle(canvas, list);
    }
    QRect area = image->rect();
    if (canvas.hasClipping()) {
        const QRectF mapped = toDevice.mapRect(canvas.clipBoundingRect());
        if (canvas.clipRegion().rectCount() != 1 || mapped != QRectF(mapped.toAlignedRect())) {
            return paintSingle(canvas, list);
        }
        area = mapped.toAlignedRect().intersected(area);
        if (area.isEmpty()) return 0;
    }
    const int height = area.height();
    // A piece must be tall enough that most graphics in it do not reach past it; one asked for
    // holds at least a row.
    const int minRows = chosen ? std::max(1, choice.minRows) : 1;
    pieces = std::min(pieces, std::max(1, height / minRows));
    threads = std::min(threads, pieces);
    if (pieces <= 1 || threads <= 1) return paintSingle(canvas, list);

    // On this thread, before any piece starts: every graphic's paths and bound (strokes cache their
    // boxes there) and the size ratio the paints read.
    (void)GlobalDataManager::instance().getSizeRadio();
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(list.size()));
    for (FGraphic* g : list) {
        if (skipped(g) || !g->visible) continue;
        if (!g->paintsReadOnly()) return paintSingle(canvas, list);
        g->prepareToPaint();
        const DirtyRect b = g->getBound();
        Entry e{g, -INFINITY, INFINITY};
        // An unmeasurable graphic is painted in every piece.
        if (std::isfinite(b.left + b.top + b.right + b.bottom)) {
            // Antialiased edges, caps and joins can reach a few pixels past a bound.
            const QRectF rows = toDevice.mapRect(b.grown(4).toRectF());
            e.top = rows.top() - 2;
            e.bottom = rows.bottom() + 2;
        }
        entries.push_back(e);
    }

    const QPainter::RenderHints hints = canvas.renderHints();
    const double dpr = image->devicePixelRatio();
    // Device rows per whole logical pixel (1 for a ratio that is not a whole number).
    const int align =
        std::abs(dpr - std::round(dpr)) < 1e-9 ? std::max(1, static_cast<int>(std::round(dpr))) : 1;
    // Pieces asked for are cut by rows; chosen ones by work.
    const std::vector<int> tops =
        cutPieces(chosen ? entries : std::vector<Entry>{}, area, pieces, minRows, align);
    std::vector<QImage> results(static_cast<std::size_t>(pieces));
    std::atomic<int> next{0};
    std::atomic<int> failures{0};

    const auto paintPiece = [&](int i) {
        const int top = tops[static_cast<std::size_t>(i)];
        const int rows = tops[static_cast<std::size_t>(i) + 1] - top;
        if (rows <= 0) return;
        QImage band = image->copy(area.left(), top, area.width(), rows);
        // The piece's painter maps as the canvas's does, shifted to the piece's first pixel; the
        // piece's own rows bound it, so strokes paint only the segments that reach them.
        band.setDevicePixelRatio(dpr);
        QPainter p(&band);
        p.setRenderHints(hints);
        p.setWorldTransform(toDevice * QTransform::fromTranslate(-area.left(), -top) *
                            QTransform::fromScale(1.0 / dpr, 1.0 / dpr));
        for (const Entry& e : entries) {
            if (e.bottom < top || e.top > top + rows) continue;
            e.graphic->drawPrepared(p);
        }
        p.end();
        results[static_cast<std::size_t>(i)] = std::move(band);
    };
    const auto takePieces = [&] {
        for (int i = next.fetch_add(1); i < pieces; i = next.fetch_add(1)) {
            try {
                paintPiece(i);
            } catch (...) {
                failures.fetch_add(1);
            }
        }
    };

    // Waited for by count: QThreadPool::waitForDone would also end the pool's threads, and every
    // paint would then start its threads anew.
    QThreadPool& pool = bandPool();
    QSemaphore finished;
    for (int i = 1; i < threads; ++i) {
        pool.start([&] {
            takePieces();
            finished.release();
        });
    }
    takePieces();
    finished.acquire(threads - 1);

    if (failures.load() > 0) {
        // A piece that failed leaves the picture as one thread paints it.
        WbLog::log(QStringLiteral("---f banded paint: %1 piece(s) failed, painted on one thread")
                       .arg(failures.load()));
        return paintSingle(canvas, list);
    }
    uchar* bits = image->bits();
    const qsizetype line = image->bytesPerLine();
    const std::size_t rowBytes = static_cast<std::size_t>(area.width()) * 4;
    for (int i = 0; i < pieces; ++i) {
        const QImage& band = results[static_cast<std::size_t>(i)];
        const int top = tops[static_cast<std::size_t>(i)];
        for (int y = 0; y < band.height(); ++y) {
            std::memcpy(bits + (top + y) * line + qsizetype(area.left()) * 4, band.constScanLine(y),
                        rowBytes);
        }
    }
    return pieces;
}
