#include "ui/banded_canvas_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>
#include <cmath>

#include "graphic/f_graphic_arrow_line.h"
#include "graphic/f_graphic_capsule.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_hexagon.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_path_rect.h"
#include "graphic/f_graphic_pentagon.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "graphic/f_graphic_text.h"
#include "graphic/f_graphic_triangle.h"
#include "graphic/f_graphic_trace.h"
#include "graphic/pen/pen_point.h"
#include "model/f_global_data_manager.h"
#include "platform/wb_matrix.h"

namespace {

// A 1600 x 900 drawer on a 1600 x 900 board: relative units times the drawer size are pixels.
class BandedCanvasPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        auto& g = GlobalDataManager::instance();
        g.setDrawerWidth(1600);
        g.setDrawerHeight(900);
        g.boardWidth = 1600;
        g.boardHeight = 900;
    }
    void TearDown() override { GlobalDataManager::resetForTest(); }

    static QPointF rel(double x, double y) { return {x / 1600.0, y / 900.0}; }

    static FGraphicTracePtr stroke(int seed, PenType pen, QColor colour, int alpha, double size) {
        auto t = std::make_shared<FGraphicTrace>();
        t->setCanvasSize(1600, 900);
        t->setPen(pen);
        t->setPenColor(colour);
        t->alpha = alpha;
        t->setPenSize(size);
        QList<PenPoint> points;
        const double x = 10 + (seed * 53) % 340;
        const double y = 5 + (seed * 29) % 230;
        // Steep strokes, so most cross band edges.
        for (int i = 0; i < 40; ++i) {
            points.append(PenPoint(rel(x + 20 * std::sin(i * 0.4 + seed), y + i * 1.7), 1000 + 16 * i, 0.5));
        }
        t->setPointList(points);
        t->setTransformedPointList();
        return t;
    }

    // Strokes of both pens (opaque and translucent, one moved), a line, a filled circle and a text,
    // interleaved, on a 400 x 260 canvas.
    static BandedCanvasPainter::GraphicList mixedPage() {
        BandedCanvasPainter::GraphicList list;
        for (int i = 0; i < 24; ++i) {
            const PenType pen = i % 3 == 2 ? PenType::FOUNTAINPEN_WITHSPEED : PenType::NORMALPEN;
            list.append(
                stroke(i, pen, QColor::fromHsv((i * 40) % 360, 200, 200), i % 4 == 1 ? 120 : 255, 3 + i % 7));
            if (i == 5) {
                list.back()->setTransformMatrix(WbMatrix::translation(7.25, 3.5));
            }
            if (i == 8) {
                auto line = std::make_shared<FGraphicLine>();
                line->points = {rel(20, 30), rel(380, 220)};
                line->transformedPoints = line->points;
                line->setStrokeSize(6);
                list.append(line);
            }
            if (i == 12) {
                auto circle = std::make_shared<FGraphicCircle>();
                circle->setStrokeSize(3);
                circle->transparentType = FShapeTransparentType::semiTransparent;
                circle->setCircle(60.0 / 900.0, 200.0 / 1600.0, 130.0 / 900.0);
                list.append(circle);
            }
            if (i == 16) {
                auto text = std::make_shared<FGraphicText>();
                text->modify({{"text", "bands"}, {"fontSize", 0.05}, {"color", "#204080"}});
                text->setPosition(100 / 1600.0, 120 / 900.0);
                list.append(text);
            }
        }
        return list;
    }

    // Every kind of shape a page holds, `copies` times over the canvas, outlined, half filled or
    // filled, some moved, rotated or scaled, in drawing order with nothing else.
    static BandedCanvasPainter::GraphicList shapesPage(int copies) {
        BandedCanvasPainter::GraphicList list;
        const FShapeTransparentType fills[] = {FShapeTransparentType::fullyTransparent,
                                               FShapeTransparentType::semiTransparent, FShapeTransparentType::solid};
        for (int i = 0; i < copies; ++i) {
            const double x = 15 + (i * 71) % 330;
            const double y = 10 + (i * 43) % 200;
            const QColor colour = QColor::fromHsv((i * 57) % 360, 220, 180);
            const FShapeTransparentType fill = fills[i % 3];
            auto line = std::make_shared<FGraphicLine>();
            line->points = {rel(x, y), rel(x + 50, y + 40)};
            line->transformedPoints = line->points;
            line->setStrokeSize(2 + i % 5);
            line->setStrokeColor(colour);
            list.append(line);
            auto arrow = std::make_shared<FGraphicArrowLine>();
            arrow->setStrokeSize(3);
            arrow->setStrokeColor(colour);
            arrow->setPathPoint(0, rel(x + 40, y));
            arrow->setPathPoint(1, rel(x, y + 45));
            if (i % 2 == 0) arrow->setHollowDoubleArrow();
            list.append(arrow);
            auto circle = std::make_shared<FGraphicCircle>();
            circle->setStrokeSize(2);
            circle->setStrokeColor(colour);
            circle->transparentType = fill;
            circle->setCircle(18.0 / 900.0, (x + 20) / 1600.0, (y + 25) / 900.0);
            list.append(circle);
            auto capsule = std::make_shared<FGraphicCapsule>();
            capsule->setStrokeSize(3);
            capsule->setStrokeColor(colour);
            capsule->transparentType = fills[(i + 1) % 3];
            capsule->setCapsuleRect(QRectF(rel(x, y + 5), rel(x + 60, y + 30)));
            list.append(capsule);
            auto triangle = std::make_shared<FGraphicTriangle>();
            triangle->setStrokeSize(4);
            triangle->setStrokeColor(colour);
            triangle->transparentType = fills[(i + 2) % 3];
            triangle->setTrianglePoint(rel(x, y + 50), rel(x + 30, y), rel(x + 55, y + 48));
            list.append(triangle);
            auto quad = std::make_shared<FGraphicQuadrilateral>();
            quad->setStrokeSize(2);
            quad->setStrokeColor(colour);
            quad->transparentType = fill;
            quad->setQuadrilateralPoint(rel(x, y), rel(x + 35, y + 5), rel(x + 30, y + 40), rel(x + 5, y + 35));
            list.append(quad);
            auto pentagon = std::make_shared<FGraphicPentagon>();
            pentagon->setStrokeSize(3);
            pentagon->setStrokeColor(colour);
            pentagon->setPentagonPoints(rel(x + 20, y), rel(x + 40, y + 15), rel(x + 32, y + 38), rel(x + 8, y + 38),
                                        rel(x, y + 15));
            list.append(pentagon);
            auto hexagon = std::make_shared<FGraphicHexagon>();
            hexagon->setStrokeSize(2);
            hexagon->setStrokeColor(colour);
            hexagon->transparentType = fills[(i + 1) % 3];
            hexagon->setPathPoint(rel(x + 10, y), rel(x + 30, y), rel(x + 40, y + 17), rel(x + 30, y + 34),
                                  rel(x + 10, y + 34), rel(x, y + 17));
            list.append(hexagon);
            auto text = std::make_shared<FGraphicText>();
            text->modify({{"text", "piece " + std::to_string(i)}, {"fontSize", 0.03}, {"color", "#402010"}});
            text->setPosition((x + 5) / 1600.0, (y + 20) / 900.0);
            list.append(text);
            // Moved, rotated and scaled copies reach past where their geometry alone says.
            if (i % 4 == 1) hexagon->setTransformMatrix(WbMatrix::translation(6.5, -11.25));
            if (i % 4 == 2) {
                triangle->setTransformMatrix(WbMatrix::translation(x + 30, y + 25) * WbMatrix::rotation(0.6) *
                                             WbMatrix::translation(-(x + 30), -(y + 25)));
            }
            if (i % 4 == 3) capsule->setTransformMatrix(WbMatrix::scaling(1.3, 1.3));
        }
        return list;
    }

    static QImage paint(const BandedCanvasPainter::GraphicList& list, int bands, double dpr = 1.0,
                        int* pieces = nullptr) {
        QImage img(QSize(400, 260) * dpr, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(QColor(250, 250, 240));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const int painted = BandedCanvasPainter::paint(p, list, bands);
        if (pieces) *pieces = painted;
        p.end();
        return img;
    }

    static int differing(const QImage& a, const QImage& b) {
        int differ = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
        }
        return differ;
    }
};

TEST_F(BandedCanvasPainterTest, BandsPaintTheSamePixelsAsOneThread) {
    const auto list = mixedPage();
    for (const double dpr : {1.0, 2.0}) {
        const QImage single = paint(list, 1, dpr);
        for (const int bands : {2, 5, 13}) {
            const QImage banded = paint(list, bands, dpr);
            int differ = 0;
            for (int y = 0; y < single.height(); ++y) {
                for (int x = 0; x < single.width(); ++x) differ += single.pixel(x, y) != banded.pixel(x, y);
            }
            EXPECT_EQ(differ, 0) << "dpr " << dpr << ", " << bands << " bands";
        }
    }
}

TEST_F(BandedCanvasPainterTest, APaintLeavesEveryGraphicAsItWas) {
    // Painting twice in bands and once on one thread gives one picture (shapes that build their
    // path in their first paint included), and the strokes' bounds and properties do not move.
    const auto list = mixedPage();
    std::vector<std::pair<FGraphicTracePtr, std::pair<DirtyRect, ordered_json>>> strokes;
    for (const auto& g : list) {
        if (auto t = std::dynamic_pointer_cast<FGraphicTrace>(g)) {
            strokes.push_back({t, {t->getBound(), t->getProps()}});
        }
    }
    const QImage first = paint(list, 6);
    const QImage second = paint(list, 6);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, paint(list, 1));
    for (const auto& [t, before] : strokes) {
        EXPECT_EQ(t->getBound(), before.first);
        EXPECT_EQ(t->getProps(), before.second);
        EXPECT_FALSE(t->pen);  // a finished stroke keeps no live pen, and a paint makes none
    }
}

}  // namespace

namespace {

TEST_F(BandedCanvasPainterTest, AClippedRepaintPaintsTheAreaAsAFullPaintDoes) {
    // A clipped repaint paints only the segments of each stroke near the clip: inside the clip the
    // pixels are those of the full paint, for clips across strokes, at their ends and in a gap.
    const auto list = mixedPage();
    const QImage full = paint(list, 1);
    for (const QRect clip :
         {QRect(50, 40, 64, 64), QRect(0, 0, 30, 260), QRect(200, 100, 5, 90), QRect(330, 200, 70, 60)}) {
        QImage img(400, 260, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(250, 250, 240));
        QPainter p(&img);
        p.setClipRect(clip);
        BandedCanvasPainter::paint(p, list, 1);
        p.end();
        int differ = 0;
        for (int y = clip.top(); y <= clip.bottom(); ++y) {
            for (int x = clip.left(); x <= clip.right(); ++x) differ += full.pixel(x, y) != img.pixel(x, y);
        }
        EXPECT_EQ(differ, 0) << clip.x() << "," << clip.y() << " " << clip.width() << "x" << clip.height();

        // The same clipped repaint in bands leaves the same picture, outside the clip included.
        QImage banded(400, 260, QImage::Format_ARGB32_Premultiplied);
        banded.fill(QColor(250, 250, 240));
        QPainter b(&banded);
        b.setClipRect(clip);
        BandedCanvasPainter::paint(b, list, 3);
        b.end();
        EXPECT_EQ(banded, img) << clip.x() << "," << clip.y();
    }
}

}  // namespace

namespace {

TEST_F(BandedCanvasPainterTest, ShapesAndTextsPaintInPiecesAsOnOneThread) {
    // Every kind of shape and text, none of them a stroke, painted in pieces on several threads
    // at once: the same pixels as one thread, and a second paint the same as the first.
    const auto list = shapesPage(24);
    for (const double dpr : {1.0, 2.0}) {
        const QImage single = paint(list, 1, dpr);
        for (const int bands : {3, 8, 17}) {
            int pieces = 0;
            const QImage banded = paint(list, bands, dpr, &pieces);
            EXPECT_EQ(pieces, QThread::idealThreadCount() > 1 ? bands : 1);
            EXPECT_EQ(differing(single, banded), 0) << "dpr " << dpr << ", " << bands << " pieces";
        }
        EXPECT_EQ(paint(list, 8, dpr), paint(list, 8, dpr));
    }
    // A tool graphic whose paint uses up its state sends the list to one thread.
    auto withTool = list;
    auto area = std::make_shared<FGraphicPathRect>();
    area->rects = {QRectF(30, 30, 80, 40)};
    withTool.append(area);
    int pieces = 0;
    (void)paint(withTool, 8, 1.0, &pieces);
    EXPECT_EQ(pieces, 1);
}

TEST_F(BandedCanvasPainterTest, PiecesCutByWorkPaintTheSamePixelsAsOneThread) {
    // A crowded strip over a sparse page, cut by the painter itself: one piece per thread, cut where
    // the work is, and the seams still match one thread's paint.
    BandedCanvasPainter::GraphicList list;
    for (int i = 0; i < 420; ++i) {
        auto t = stroke(i, i % 5 == 4 ? PenType::FOUNTAINPEN_WITHSPEED : PenType::NORMALPEN,
                        QColor::fromHsv((i * 23) % 360, 200, 160), 255, 2 + i % 4);
        // Four strokes in five in the top 60 rows.
        if (i % 5 != 0) t->setTransformMatrix(WbMatrix::translation(0, -(5 + (i * 29) % 230) * 0.8));
        list.append(t);
    }
    list.append(shapesPage(6));
    for (const double dpr : {1.0, 2.0}) {
        const QImage single = paint(list, 1, dpr);
        int pieces = 0;
        const QImage chosen = paint(list, 0, dpr, &pieces);
        // Pieces are also capped by the rows a piece needs, so a machine of many cores gets fewer.
        if (QThread::idealThreadCount() > 1) {
            EXPECT_GT(pieces, 1);
        }
        EXPECT_LE(pieces, std::max(1, QThread::idealThreadCount()));
        EXPECT_EQ(differing(single, chosen), 0) << "dpr " << dpr << ", " << pieces << " pieces";
    }
}

}  // namespace
