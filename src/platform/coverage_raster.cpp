#include "platform/coverage_raster.h"

#include <algorithm>
#include <bit>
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

namespace {

// Steps v = v0 + floor(num * k / den) for k = t0, t0 + step, ... exactly, without a division per
// step: the same values as the formula at every step, wherever the stepping starts.
struct Stepper {
    std::int64_t q, r, dq, dr, den;
    Stepper(std::int64_t num, std::int64_t den_, std::int64_t t0, std::int64_t step) : den(den_) {
        q = floorDiv(num * t0, den);
        r = num * t0 - q * den;
        dq = floorDiv(num * step, den);
        dr = num * step - dq * den;
    }
    void next() {
        q += dq;
        r += dr;
        if (r >= den) {
            ++q;
            r -= den;
        }
    }
};

}  // namespace

inline void CoverageRaster::addCell(Cell* row, std::uint64_t* marks, int index, int cover, int area) {
    Cell& c = row[index];
    c.cover += cover;
    c.area += area;
    marks[index >> 6] |= std::uint64_t(1) << (index & 63);
}

// One edge's piece within one row: fy0 < fy1 within the row, x in 1/256 pixels. Every crossing of a
// column border is the formula of the piece's own ends, so skipping the columns left or right of the
// output changes nothing in the columns kept.
void CoverageRaster::renderRowPiece(int row, int x0, int fy0, int x1, int fy1, int sign) {
    const int r = row - bandTop;
    Cell* cellsOfRow = &cells[std::size_t(r) * stride];
    std::uint64_t* marks = &marks_[std::size_t(r) * markWords];
    const int dy = fy1 - fy0;
    const int c0 = x0 >> kShift, c1 = x1 >> kShift;
    const int end = firstColumn + columns;  // first column right of the output
    // Column c is cell c - firstColumn + 1; cell 0 gathers every column left of the output.
    const auto cellOf = [&](int c) { return c - firstColumn + 1; };
    if (c0 == c1) {
        if (c0 >= end) return;
        if (c0 < firstColumn) return addCell(cellsOfRow, marks, 0, sign * dy, 0);
        const int base = c0 << kShift;
        return addCell(cellsOfRow, marks, cellOf(c0), sign * dy, sign * ((x0 - base) + (x1 - base)) * dy);
    }
    int x = x0, y = fy0, c = c0;
    if (x1 > x0) {
        if (c1 < firstColumn) return addCell(cellsOfRow, marks, 0, sign * dy, 0);
        // y at the border right of column c: fy0 + floor(dy * (border - x0) / (x1 - x0)).
        int startColumn = std::max(c0, firstColumn - 1);
        Stepper at(dy, x1 - x0, ((startColumn + 1) << kShift) - x0, kOne);
        if (c < firstColumn) {
            const int yb = fy0 + static_cast<int>(at.q);
            addCell(cellsOfRow, marks, 0, sign * (yb - y), 0);
            x = firstColumn << kShift, y = yb, c = firstColumn;
            at.next();
        }
        for (; c < c1; ++c, at.next()) {
            if (c >= end) return;
            const int yb = fy0 + static_cast<int>(at.q);
            addCell(cellsOfRow, marks, cellOf(c), sign * (yb - y),
                    sign * ((x - (c << kShift)) + kOne) * (yb - y));
            x = (c + 1) << kShift, y = yb;
        }
    } else {
        if (c1 >= end) return;
        // y at the border left of column c: fy0 + floor(dy * (x0 - border) / (x0 - x1)).
        const int startColumn = std::min(c0, end);
        Stepper at(dy, x0 - x1, x0 - (startColumn << kShift), kOne);
        if (c >= end) {
            x = end << kShift, y = fy0 + static_cast<int>(at.q), c = end - 1;
            at.next();
        }
        for (; c > c1; --c, at.next()) {
            if (c < firstColumn) return addCell(cellsOfRow, marks, 0, sign * (fy1 - y), 0);
            const int b = c << kShift;
            const int yb = fy0 + static_cast<int>(at.q);
            addCell(cellsOfRow, marks, cellOf(c), sign * (yb - y), sign * (x - b) * (yb - y));
            x = b, y = yb;
        }
    }
    if (c1 < firstColumn) return addCell(cellsOfRow, marks, 0, sign * (fy1 - y), 0);
    if (c1 >= end) return;
    const int base = c1 << kShift;
    addCell(cellsOfRow, marks, cellOf(c1), sign * (fy1 - y), sign * ((x - base) + (x1 - base)) * (fy1 - y));
}

void CoverageRaster::renderEdge(const Edge& e) {
    const std::int64_t top = std::int64_t(bandTop) * kOne, bottom = std::int64_t(bandTop + bandRows) * kOne;
    const std::int64_t ya = std::max<std::int64_t>(e.y0, top), yb = std::min<std::int64_t>(e.y1, bottom);
    if (ya >= yb) return;
    const int rowA = floorPixel(ya), rowB = floorPixel(yb - 1);
    const std::int64_t dy = e.y1 - e.y0;
    const auto xAt = [&](std::int64_t y) {
        if (y == e.y0) return e.x0;
        if (y == e.y1) return e.x1;
        return e.x0 + static_cast<int>(floorDiv(std::int64_t(e.x1 - e.x0) * (y - e.y0), dy));
    };
    std::int64_t sy = ya;
    int sx = xAt(sy);
    if (rowA == rowB) {
        const std::int64_t rowTop = std::int64_t(rowA) * kOne;
        return renderRowPiece(rowA, sx, static_cast<int>(sy - rowTop), xAt(yb), static_cast<int>(yb - rowTop),
                              e.sign);
    }
    // x at the top of each row after the first: x0 + floor((x1 - x0) * (rowTop - y0) / dy).
    Stepper at(e.x1 - e.x0, dy, std::int64_t(rowA + 1) * kOne - e.y0, kOne);
    for (int r = rowA; r <= rowB; ++r, at.next()) {
        const std::int64_t rowTop = std::int64_t(r) * kOne;
        const std::int64_t ey = std::min<std::int64_t>(e.y1, rowTop + kOne);
        const int ex = ey == e.y1 ? e.x1 : e.x0 + static_cast<int>(at.q);
        renderRowPiece(r, sx, static_cast<int>(sy - rowTop), ex, static_cast<int>(ey - rowTop), e.sign);
        sy = ey;
        sx = ex;
    }
}

template <class Pixel, class Span>
void CoverageRaster::sweep(Pixel&& pixel, Span&& span) {
    closeContour();
    const QRect box = bounds();
    if (box.isEmpty()) return;
    firstColumn = box.left();
    columns = box.width();
    stride = std::size_t(columns) + 1;
    markWords = (stride + 63) / 64;
    const int rowsPerBand = static_cast<int>(std::max<std::size_t>(1, kMaxCells / stride));
    for (bandTop = box.top(); bandTop <= box.bottom(); bandTop += rowsPerBand) {
        bandRows = std::min(rowsPerBand, box.bottom() + 1 - bandTop);
        // Cells and marks are all zero between shapes; only their layout changes.
        if (cells.size() < stride * std::size_t(bandRows)) cells.resize(stride * std::size_t(bandRows));
        if (marks_.size() < markWords * std::size_t(bandRows))
            marks_.resize(markWords * std::size_t(bandRows));
        for (const Edge& e : edges) renderEdge(e);
        for (int r = 0; r < bandRows; ++r) {
            Cell* row = &cells[std::size_t(r) * stride];
            std::uint64_t* marks = &marks_[std::size_t(r) * markWords];
            const int y = bandTop + r;
            int acc = 0;
            int next = 1;  // the first cell not painted yet
            // Whole pixels between touched cells are covered by the winding of the edges left of them.
            const auto spanTo = [&](int i) {
                if (acc != 0 && i > next) {
                    span(firstColumn + next - 1, firstColumn + i - 2, y,
                         unsigned((std::min(kOne, std::abs(acc)) * 255 + 128) >> 8));
                }
            };
            for (std::size_t w = 0; w < markWords; ++w) {
                std::uint64_t word = marks[w];
                if (word == 0) continue;
                marks[w] = 0;
                while (word != 0) {
                    const int i = static_cast<int>(w * 64) + std::countr_zero(word);
                    word &= word - 1;
                    spanTo(i);
                    acc += row[i].cover;
                    if (i > 0) {
                        // Twice the covered area, 2 * 256 * 256 for a whole pixel; rounded to 0..255.
                        const int a2 = std::min(1 << 17, std::abs(acc * (2 * kOne) - row[i].area));
                        const int a = (a2 * 255 + (1 << 16)) >> 17;
                        if (a != 0) pixel(firstColumn + i - 1, y, unsigned(a));
                    }
                    row[i] = Cell{0, 0};
                    next = i + 1;
                }
            }
            // Inside a shape whose right side lies beyond the output.
            spanTo(columns + 1);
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
    const auto blendOne = [&](QRgb* p, unsigned a) {
        if (a == 255 && opaque) {
            *p = color;
        } else {
            *p = blend(a == 255 ? color : scaled(color, a), *p);
        }
    };
    sweep([&](int x, int y, unsigned a) { blendOne(reinterpret_cast<QRgb*>(bits + y * line) + x, a); },
          [&](int x0, int x1, int y, unsigned a) {
              QRgb* p = reinterpret_cast<QRgb*>(bits + y * line);
              if (a == 255 && opaque) {
                  std::fill(p + x0, p + x1 + 1, color);
                  return;
              }
              const QRgb src = a == 255 ? color : scaled(color, a);
              for (int x = x0; x <= x1; ++x) p[x] = blend(src, p[x]);
          });
}

void CoverageRaster::renderInto(QImage& image, QRgb color) {
    const QRect box = bounds();
    if (box.isEmpty() || image.depth() != 32 || image.width() < box.width() || image.height() < box.height())
        return;
    uchar* bits = image.bits();
    const qsizetype line = image.bytesPerLine();
    const int ox = box.left(), oy = box.top();
    sweep(
        [&](int x, int y, unsigned a) {
            reinterpret_cast<QRgb*>(bits + (y - oy) * line)[x - ox] = a == 255 ? color : scaled(color, a);
        },
        [&](int x0, int x1, int y, unsigned a) {
            QRgb* p = reinterpret_cast<QRgb*>(bits + (y - oy) * line) - ox;
            std::fill(p + x0, p + x1 + 1, a == 255 ? color : scaled(color, a));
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
