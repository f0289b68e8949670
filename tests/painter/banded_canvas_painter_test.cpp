#include "ui/banded_canvas_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_text.h"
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

    static QImage paint(const BandedCanvasPainter::GraphicList& list, int bands, double dpr = 1.0) {
        QImage img(QSize(400, 260) * dpr, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(QColor(250, 250, 240));
        QPainter p(&img);
        BandedCanvasPainter::paint(p, list, bands);
        p.end();
        return img;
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
