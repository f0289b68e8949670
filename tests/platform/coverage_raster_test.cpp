/*
 * Checks CoverageRaster's polygon filling in two ways: by exact alpha values on small rectangles,
 * and by comparing painted images pixel for pixel. The comparisons draw the same random polygons
 * over the same noise three times: on a whole image, in bands of rows, and under a clip. Fixed
 * seeds make each run's input identical, so a differing pixel comes from the painting. A raster is
 * first reset to its bounds, then given contours by moveTo and lineTo, and last painted or filled
 * onto an image.
 */
#include "platform/coverage_raster.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <random>
#include <vector>

namespace {

struct Polygon {
    std::vector<QPointF> points;
};

// Star-like polygons crossing themselves, some beyond the image's edges.
std::vector<Polygon> randomPolygons(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(-20, 140), off(-25, 25);
    std::vector<Polygon> out(12);
    for (Polygon& p : out) {
        const QPointF c(pos(rng), pos(rng));
        // Centres lie from -20 to 140 and offsets reach 25, so points range from -45 to 165 around
        // an image of 120 logical units.
        for (int k = 0; k < 7; ++k) p.points.push_back(c + QPointF(off(rng), off(rng)));
    }
    return out;
}

QImage background(double dpr) {
    // 120 logical units a side: at a ratio of 2 the image holds 240 x 240 pixels, and the loops
    // below run over those.
    QImage img(QSize(120, 120) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    std::mt19937 rng(5);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const unsigned a = rng() % 256;
            // Varied alpha makes the polygons blend over translucent ground too; the format needs
            // colour channels no greater than alpha, hence the premultiplying.
            img.setPixel(x, y, qPremultiply(qRgba(rng() % 256, rng() % 256, rng() % 256, int(a))));
        }
    }
    return img;
}

// Paints every polygon through `painter` as the stroker does: the painter's target, then the raster.
void paintAll(QPainter& painter, const std::vector<Polygon>& polygons, QRgb color) {
    for (const Polygon& p : polygons) {
        const auto target = CoverageRaster::targetOf(painter);
        // A failed assertion leaves only this function; the calling test goes on.
        ASSERT_TRUE(target.has_value());
        // A fresh raster for each polygon keeps their windings apart, so overlapping polygons
        // blend one over another instead of filling as one shape.
        CoverageRaster raster;
        raster.reset(target->clip);
        for (std::size_t k = 0; k < p.points.size(); ++k) {
            // The raster takes device pixels, so the painter's scale and translation must be
            // applied to each point here.
            const QPointF d = target->toDevice.map(p.points[k]);
            if (k == 0) {
                raster.moveTo(d.x(), d.y());
            } else {
                raster.lineTo(d.x(), d.y());
            }
        }
        raster.paint(painter, *target, color);
    }
}

int differing(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside, hence <=. The area is in
    // image pixels and must lie within both images.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    }
    return n;
}

}  // namespace

TEST(CoverageRasterTest, CoverageIsTheCoveredShareOfEachPixelWithTheNonZeroRule) {
    // All contours go into one raster, so their windings add up. Opaque black on a transparent
    // image makes each pixel's alpha its coverage.
    const auto alphaOf = [](const std::vector<std::vector<QPointF>>& contours) {
        QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        CoverageRaster raster;
        raster.reset(img.rect());
        for (const auto& c : contours) {
            raster.moveTo(c[0].x(), c[0].y());
            for (std::size_t k = 1; k < c.size(); ++k) raster.lineTo(c[k].x(), c[k].y());
        }
        raster.fillOnto(img, 0xff000000u);
        return img;
    };
    const auto square = [](double l, double t, double r, double b, bool clockwise) {
        std::vector<QPointF> s{{l, t}, {r, t}, {r, b}, {l, b}};
        // Swapping the second and fourth corners walks the same outline the other way round.
        if (!clockwise) std::swap(s[1], s[3]);
        return s;
    };
    // A rectangle from (10.25, 20.5) to (30.75, 30): whole pixels inside, shares at its edges.
    QImage img = alphaOf({square(10.25, 20.5, 30.75, 30, true)});
    EXPECT_EQ(qAlpha(img.pixel(20, 25)), 255);
    EXPECT_EQ(qAlpha(img.pixel(10, 25)), 191);  // three quarters of 255, rounded
    EXPECT_EQ(qAlpha(img.pixel(30, 25)), 191);
    // Row 20 is half covered: 127.5 rounds up to 128. The corner pixel below has 0.75 * 0.5 =
    // 0.375 of 255, which is 95.6 and rounds to 96.
    EXPECT_EQ(qAlpha(img.pixel(20, 20)), 128);
    EXPECT_EQ(qAlpha(img.pixel(10, 20)), 96);  // three eighths
    EXPECT_EQ(qAlpha(img.pixel(20, 30)), 0);
    EXPECT_EQ(qAlpha(img.pixel(9, 25)), 0);
    // Two contours the same way round count once; the opposite way round they leave a hole.
    img = alphaOf({square(5, 5, 25, 25, true), square(10, 10, 20, 20, true)});
    // The windings add to 2 here, which is not zero, so the pixel is filled; with the inner square
    // reversed they cancel to 0.
    EXPECT_EQ(qAlpha(img.pixel(15, 15)), 255);
    img = alphaOf({square(5, 5, 25, 25, true), square(10, 10, 20, 20, false)});
    EXPECT_EQ(qAlpha(img.pixel(15, 15)), 0);
    EXPECT_EQ(qAlpha(img.pixel(7, 15)), 255);
}

TEST(CoverageRasterTest, PiecesAndClippedPaintersGiveThePixelsOfOneUnclippedPaint) {
    const QRgb colors[] = {0xff204080u, qPremultiply(qRgba(200, 30, 90, 127))};
    for (const double dpr : {1.0, 2.0}) {
        for (const QRgb color : colors) {
            const auto polygons = randomPolygons(11);
            QImage whole = background(dpr);
            {
                QPainter p(&whole);
                paintAll(p, polygons, color);
            }
            // Rows painted piece by piece, each piece its own image shifted to its first row.
            QImage pieces = background(dpr);
            // 37 divides neither 120 nor 240, so the last band is shorter: 9 rows at a ratio of 1,
            // 18 at 2.
            for (int top = 0; top < pieces.height(); top += 37) {
                const int rows = std::min(37, pieces.height() - top);
                QImage band = pieces.copy(0, top, pieces.width(), rows);
                band.setDevicePixelRatio(dpr);
                {
                    QPainter p(&band);
                    // The shift is in logical units: at a ratio of 2, the band from row 37 moves
                    // by -18.5, which is exactly 37 device rows.
                    p.setWorldTransform(QTransform::fromTranslate(0, -top / dpr));
                    paintAll(p, polygons, color);
                }
                for (int y = 0; y < rows; ++y) {
                    std::memcpy(pieces.scanLine(top + y), band.constScanLine(y),
                                std::size_t(band.bytesPerLine()));
                }
            }
            EXPECT_EQ(differing(whole, pieces, whole.rect()), 0) << "dpr " << dpr;
            // A painter clipped to an area: inside it the pixels of the whole paint, outside none changed.
            const QImage before = background(dpr);
            QImage clipped = before;
            const QRect area(17, 9, 61, 70);
            {
                QPainter p(&clipped);
                p.setClipRect(area);
                paintAll(p, polygons, color);
            }
            // The clip was set in logical units; at a ratio of 2 it covers 122 x 140 pixels from
            // (34, 18).
            const QRect device(area.topLeft() * dpr, area.size() * dpr);
            EXPECT_EQ(differing(whole, clipped, device), 0) << "dpr " << dpr;
            EXPECT_EQ(differing(before, clipped, QRect(0, 0, clipped.width(), device.top())), 0);
            EXPECT_EQ(differing(before, clipped, QRect(0, 0, device.left(), clipped.height())), 0);
        }
    }
}
