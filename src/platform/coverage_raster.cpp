#include "platform/coverage_raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kShift = 8;
constexpr int kOne = 1 << kShift;
// Coordinates beyond this many pixels are clamped (the sums below stay in 32 bits).
constexpr double kLimit = 1 << 21;
// Cells rendered at a time (8 bytes each); a taller shape is rendered in bands of rows.
constexpr std::size_t kMaxCells = std::size_t(1) << 18;

std::int32_t fixed(double v) {
    if (!(v == v)) v = 0;  // NaN
    v = std::clamp(v, -kLimit, kLimit);
    const double scaledV = v * kOne;
    return static_cast<std::int32_t>(scaledV + (scaledV >= 0 ? 0.5 : -0.5));
}

std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    if ((n % d) != 0 && ((n < 0) != (d < 0))) --q;
    return q;
}

int floorPixel(std::int64_t v) { return static_cast<int>(floorDiv(v, kOne)); }

}  // namespace

QRgb CoverageRaster::scaled(QRgb x, unsigned a) {
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    std::uint32_t u = ((x >> 8) & 0xff00ffu) * a;
    u = u + ((u >> 8) & 0xff00ffu) + 0x800080u;
    u &= 0xff00ff00u;
    return u | t;
}

QRgb CoverageRaster::blend(QRgb src, QRgb dst) {
    const unsigned alpha = src >> 24;
    if (alpha == 255) return src;
    if (src == 0) return dst;
    return src + scaled(dst, 255 - alpha);
}

void CoverageRaster::reset(const QRect& area) {
    clip = area;
    edges.clear();
    any = false;
    open = false;
}

void CoverageRaster::include(std::int32_t x, std::int32_t y) {
    if (!any) {
        minX = maxX = x;
        minY = maxY = y;
        any = true;
        return;
    }
    minX = std::min<std::int64_t>(minX, x), maxX = std::max<std::int64_t>(maxX, x);
    minY = std::min<std::int64_t>(minY, y), maxY = std::max<std::int64_t>(maxY, y);
}

void CoverageRaster::moveTo(double x, double y) {
    closeContour();
    startX = lastX = fixed(x);
    startY = lastY = fixed(y);
    include(startX, startY);
    open = true;
}

void CoverageRaster::lineTo(double x, double y) {
    if (!open) return moveTo(x, y);
    const std::int32_t nx = fixed(x), ny = fixed(y);
    // The box of every point, edges left out below included: a shape reaching past the clip covers
    // the clip's pixels up to its edge.
    include(nx, ny);
    if (ny != lastY) {
        Edge e = lastY < ny ? Edge{lastX, lastY, nx, ny, 1} : Edge{nx, ny, lastX, lastY, -1};
        // An edge below, above or right of the clip changes none of its pixels.
        const bool outside = e.y1 <= std::int64_t(clip.top()) * kOne ||
                             e.y0 >= (std::int64_t(clip.bottom()) + 1) * kOne ||
                             std::min(e.x0, e.x1) >= (std::int64_t(clip.right()) + 1) * kOne;
        if (!outside) edges.push_back(e);
    }
    lastX = nx;
    lastY = ny;
}

void CoverageRaster::closeContour() {
    if (!open) return;
    lineTo(startX / double(kOne), startY / double(kOne));
    open = false;
}

QRect CoverageRaster::bounds() const {
    if (!any) return {};
    const QRect box(QPoint(floorPixel(minX), floorPixel(minY)),
                    QPoint(floorPixel(maxX), floorPixel(maxY - 1)));
    return box.intersected(clip);
}

void CoverageRaster::addCell(int row, int column, int cover, int area) {
    const int r = row - bandTop;
    const int index = column < firstColumn ? 0 : column - firstColumn + 1;
    Cell& c = cells[std::size_t(r) * std::size_t(columns + 1) + std::size_t(index)];
    c.cover += cover;
    c.area += area;
    rowFirst[std::size_t(r)] = std::min(rowFirst[std::size_t(r)], index);
    rowLast[std::size_t(r)] = std::max(rowLast[std::size_t(r)], index);
}

// One edge's piece within one row: fy0 < fy1 within the row, x in 1/256 pixels. Every crossing of a
// column border is computed from the piece's own ends, so skipping the columns left or right of the
// output changes nothing in the columns kept.
void CoverageRaster::renderRowPiece(int row, int x0, int fy0, int x1, int fy1, int sign) {
    const int dy = fy1 - fy0;
    const int c0 = x0 >> kShift, c1 = x1 >> kShift;
    const int end = firstColumn + columns;  // first column right of the output
    const int left = firstColumn - 1;       // any column left of the output
    if (c0 == c1) {
        if (c0 >= end) return;
        if (c0 < firstColumn) return addCell(row, left, sign * dy, 0);
        const int base = c0 << kShift;
        return addCell(row, c0, sign * dy, sign * ((x0 - base) + (x1 - base)) * dy);
    }
    int x = x0, y = fy0, c = c0;
    if (x1 > x0) {
        const std::int64_t dx = x1 - x0;
        if (c1 < firstColumn) return addCell(row, left, sign * dy, 0);
        if (c < firstColumn) {
            const int b = firstColumn << kShift;
            const int yb = fy0 + static_cast<int>(floorDiv(std::int64_t(dy) * (b - x0), dx));
            addCell(row, left, sign * (yb - y), 0);
            x = b, y = yb, c = firstColumn;
        }
        for (; c < c1; ++c) {
            if (c >= end) return;
            const int b = (c + 1) << kShift;
            const int yb = fy0 + static_cast<int>(floorDiv(std::int64_t(dy) * (b - x0), dx));
            addCell(row, c, sign * (yb - y), sign * ((x - (c << kShift)) + kOne) * (yb - y));
            x = b, y = yb;
        }
    } else {
        const std::int64_t dx = x0 - x1;
        if (c1 >= end) return;
        if (c >= end) {
            const int b = end << kShift;
            const int yb = fy0 + static_cast<int>(floorDiv(std::int64_t(dy) * (x0 - b), dx));
            x = b, y = yb, c = end - 1;
        }
        for (; c > c1; --c) {
            if (c < firstColumn) return addCell(row, left, sign * (fy1 - y), 0);
            const int b = c << kShift;
            const int yb = fy0 + static_cast<int>(floorDiv(std::int64_t(dy) * (x0 - b), dx));
            addCell(row, c, sign * (yb - y), sign * (x - b) * (yb - y));
            x = b, y = yb;
        }
    }
    if (c1 < firstColumn) return addCell(row, left, sign * (fy1 - y), 0);
    if (c1 >= end) return;
    const int base = c1 << kShift;
    addCell(row, c1, sign * (fy1 - y), sign * ((x - base) + (x1 - base)) * (fy1 - y));
}

void CoverageRaster::renderEdge(const Edge& e) {
    const std::int64_t top = std::int64_t(bandTop) * kOne, bottom = std::int64_t(bandTop + bandRows) * kOne;
    const std::int64_t ya = std::max<std::int64_t>(e.y0, top), yb = std::min<std::int64_t>(e.y1, bottom);
    if (ya >= yb) return;
    const auto xAt = [&](std::int64_t y) -> int {
        if (y == e.y0) return e.x0;
        if (y == e.y1) return e.x1;
        return e.x0 + static_cast<int>(floorDiv(std::int64_t(e.x1 - e.x0) * (y - e.y0), e.y1 - e.y0));
    };
    const int rowA = floorPixel(ya), rowB = floorPixel(yb - 1);
    for (int r = rowA; r <= rowB; ++r) {
        const std::int64_t rowTop = std::int64_t(r) * kOne;
        const std::int64_t sy = std::max<std::int64_t>(e.y0, rowTop);
        const std::int64_t ey = std::min<std::int64_t>(e.y1, rowTop + kOne);
        renderRowPiece(r, xAt(sy), static_cast<int>(sy - rowTop), xAt(ey), static_cast<int>(ey - rowTop),
                       e.sign);
    }
}

template <class Pixel>
void CoverageRaster::sweep(Pixel&& pixel) {
    closeContour();
    const QRect box = bounds();
    if (box.isEmpty()) return;
    firstColumn = box.left();
    columns = box.width();
    const std::size_t stride = std::size_t(columns) + 1;
    const int rowsPerBand = static_cast<int>(std::max<std::size_t>(1, kMaxCells / stride));
    for (bandTop = box.top(); bandTop <= box.bottom(); bandTop += rowsPerBand) {
        bandRows = std::min(rowsPerBand, box.bottom() + 1 - bandTop);
        // The cells are all zero between shapes; only their layout changes.
        if (cells.size() < stride * std::size_t(bandRows)) cells.resize(stride * std::size_t(bandRows));
        rowFirst.assign(std::size_t(bandRows), INT_MAX);
        rowLast.assign(std::size_t(bandRows), -1);
        for (const Edge& e : edges) renderEdge(e);
        for (int r = 0; r < bandRows; ++r) {
            const int first = rowFirst[std::size_t(r)], last = rowLast[std::size_t(r)];
            if (first > last) continue;
            Cell* row = &cells[std::size_t(r) * stride];
            const int y = bandTop + r;
            int acc = 0;
            for (int i = first; i <= last; ++i) {
                acc += row[i].cover;
                if (i > 0) {
                    // Twice the covered area, 2 * 256 * 256 for a whole pixel; rounded to 0..255.
                    const int a2 = std::min(1 << 17, std::abs(acc * (2 * kOne) - row[i].area));
                    const int a = (a2 * 255 + (1 << 16)) >> 17;
                    if (a != 0) pixel(firstColumn + i - 1, y, unsigned(a));
                }
                row[i] = Cell{0, 0};
            }
            // Inside a shape whose right side lies beyond the output.
            if (acc != 0) {
                const int a = (std::min(kOne, std::abs(acc)) * 255 + 128) >> 8;
                for (int i = std::max(last + 1, 1); i <= columns; ++i)
                    pixel(firstColumn + i - 1, y, unsigned(a));
            }
        }
    }
}

void CoverageRaster::fillOnto(QImage& image, QRgb color) {
    if (image.depth() != 32) return;
    const QRect imageRect = image.rect();
    if (!clip.intersects(imageRect)) return;
    clip = clip.intersected(imageRect);
    uchar* bits = image.bits();
    const qsizetype line = image.bytesPerLine();
    const bool opaque = qAlpha(color) == 255;
    sweep([&](int x, int y, unsigned a) {
        QRgb* p = reinterpret_cast<QRgb*>(bits + y * line) + x;
        if (a == 255 && opaque) {
            *p = color;
        } else {
            *p = blend(a == 255 ? color : scaled(color, a), *p);
        }
    });
}

void CoverageRaster::renderInto(QImage& image, QRgb color) {
    const QRect box = bounds();
    if (box.isEmpty() || image.depth() != 32 || image.width() < box.width() || image.height() < box.height())
        return;
    uchar* bits = image.bits();
    const qsizetype line = image.bytesPerLine();
    const int ox = box.left(), oy = box.top();
    sweep([&](int x, int y, unsigned a) {
        reinterpret_cast<QRgb*>(bits + (y - oy) * line)[x - ox] = a == 255 ? color : scaled(color, a);
    });
}

std::optional<CoverageRaster::Target> CoverageRaster::targetOf(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (device == nullptr) return std::nullopt;
    Target t;
    t.toDevice = painter.deviceTransform();
    if (t.toDevice.type() > QTransform::TxShear) return std::nullopt;
    const double dpr = device->devicePixelRatio();
    if (!(dpr > 0)) return std::nullopt;
    if (device->devType() == QInternal::Image) {
        auto* image = static_cast<QImage*>(device);
        if (image->format() == QImage::Format_ARGB32_Premultiplied && !painter.hasClipping() &&
            painter.opacity() >= 1.0) {
            t.image = image;
            t.clip = image->rect();
            return t;
        }
    }
    t.clip = device->devType() == QInternal::Image
                 ? static_cast<QImage*>(device)->rect()
                 : QRect(0, 0, static_cast<int>(std::ceil(device->width() * dpr)),
                         static_cast<int>(std::ceil(device->height() * dpr)));
    if (painter.hasClipping()) {
        t.clip = t.clip.intersected(t.toDevice.mapRect(painter.clipBoundingRect()).toAlignedRect());
    }
    return t;
}

void CoverageRaster::paint(QPainter& painter, const Target& target, QRgb color) {
    if (target.image != nullptr) return fillOnto(*target.image, color);
    closeContour();
    const QRect box = bounds();
    if (box.isEmpty()) return;
    // One buffer per thread for the pictures of the covered pixels.
    thread_local std::vector<QRgb> buffer;
    const std::size_t size = std::size_t(box.width()) * std::size_t(box.height());
    if (buffer.size() < size) buffer.resize(size);
    std::fill_n(buffer.begin(), size, QRgb(0));
    QImage picture(reinterpret_cast<uchar*>(buffer.data()), box.width(), box.height(), box.width() * 4,
                   QImage::Format_ARGB32_Premultiplied);
    renderInto(picture, color);
    // At the device's pixel ratio and without a world transform, the picture's pixels are device
    // pixels.
    const double dpr = painter.device()->devicePixelRatio();
    picture.setDevicePixelRatio(dpr);
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPointF(box.left() / dpr, box.top() / dpr), picture);
    painter.restore();
}
