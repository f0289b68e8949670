#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRgb>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

// Antialiased fill of polygons with the non-zero rule, in device pixels. Each pixel gets the share
// of its area that the polygon covers (8 bits), computed on a 1/256-pixel grid in integers: the same
// edges give the same pixels whatever else the shape holds away from them and however it is clipped,
// so a piece of a picture painted on its own equals that piece of the whole picture. Contours with
// opposite directions cancel where they overlap (non-zero), overlapping ones of the same direction
// count once.
class CoverageRaster {
public:
    // Where a painter lets the raster paint: its transform to device pixels, the device pixels it may
    // change, and its image when they can be written straight into it (no clip, full opacity).
    struct Target {
        QTransform toDevice;
        QRect clip;
        QImage* image = nullptr;
    };
    // None when the painter maps in perspective: that keeps the toolkit's own rasterizer.
    [[nodiscard]] static std::optional<Target> targetOf(QPainter& painter);

    // Starts a new shape; only pixels inside `clip` are ever painted.
    void reset(const QRect& clip);
    // Edges in device pixels. A contour is closed by the next moveTo or by closeContour.
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void closeContour();

    [[nodiscard]] std::size_t edgeCount() const { return edges.size(); }
    // The pixels the shape may paint: its box within the clip; empty when it paints nothing.
    [[nodiscard]] QRect bounds() const;

    // Paints the covered pixels source-over in `color` (premultiplied) onto `image` (32-bit
    // premultiplied ARGB), image pixel (x, y) being device pixel (x, y).
    void fillOnto(QImage& image, QRgb color);
    // Writes `color` times each pixel's coverage into `image` (32-bit premultiplied ARGB, the size of
    // bounds(), its pixel (0, 0) being bounds().topLeft()), transparent where nothing is covered.
    void renderInto(QImage& image, QRgb color);

    // Paints the covered pixels source-over in `color` (premultiplied) through `painter`: straight
    // into its image, or as a picture of the covered pixels that the painter composites with its own
    // clip and opacity.
    void paint(QPainter& painter, const Target& target, QRgb color);

    // Source-over of one premultiplied pixel, rounded as the toolkit blends images, so pixels
    // painted here and pictures composited by a painter agree to the bit.
    [[nodiscard]] static QRgb blend(QRgb src, QRgb dst) {
        const unsigned alpha = src >> 24;
        if (alpha == 255) return src;
        if (src == 0) return dst;
        return src + scaled(dst, 255 - alpha);
    }
    // `color` (premultiplied) scaled by `alpha` (0..255).
    [[nodiscard]] static QRgb scaled(QRgb x, unsigned a) {
        std::uint32_t t = (x & 0xff00ffu) * a;
        t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
        t &= 0xff00ffu;
        std::uint32_t u = ((x >> 8) & 0xff00ffu) * a;
        u = u + ((u >> 8) & 0xff00ffu) + 0x800080u;
        u &= 0xff00ff00u;
        return u | t;
    }

private:
    struct Edge {
        std::int32_t x0, y0, x1, y1;  // 1/256 pixel, y0 < y1
        std::int32_t sign;            // +1 downwards, -1 upwards
    };
    struct Cell {
        std::int32_t cover;  // sum of dy
        std::int32_t area;   // sum of (fx0 + fx1) * dy
    };
    // Renders the edges band by band and hands each covered pixel (x, y, alpha) to `pixel` and each
    // run of whole pixels of one alpha (x0 to x1 inclusive, y, alpha) to `span`.
    template <class Pixel, class Span>
    void sweep(Pixel&& pixel, Span&& span);
    void include(std::int32_t x, std::int32_t y);
    void renderEdge(const Edge& e);
    void renderRowPiece(int row, int x0, int fy0, int x1, int fy1, int sign);
    static void addCell(Cell* row, std::uint64_t* marks, int index, int cover, int area);

    std::vector<Edge> edges;
    QRect clip;
    std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;  // a point was given (the box holds it)
    bool open = false;
    std::int32_t startX = 0, startY = 0, lastX = 0, lastY = 0;

    // The band of rows being rendered: cells [row][0] gather every column left of the first one; a
    // bit per cell marks the cells touched.
    std::vector<Cell> cells;
    std::vector<std::uint64_t> marks_;
    int bandTop = 0, bandRows = 0;
    int firstColumn = 0, columns = 0;  // output columns; a row holds columns + 1 cells
    std::size_t stride = 1, markWords = 1;
};
