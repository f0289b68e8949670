#include "graphic/f_graphic_text.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "graphic/f_graphic_app_generator.h"
#include "model/f_global_data_manager.h"
#include "platform/wb_matrix.h"
#include "support/test_support.h"

namespace {

// Drawer 1600 x 900 (the default): W = 1600, H = 900.
constexpr double kW = 1600.0;
constexpr double kH = 900.0;

class TextGraphicTest : public ::testing::Test {
protected:
    void SetUp() override { GlobalDataManager::resetForTest(); }
    void TearDown() override { GlobalDataManager::resetForTest(); }

    static FGraphicTextPtr text(const QString& s, double x = 0.1, double y = 0.1, double size = 0.05) {
        auto t = std::make_shared<FGraphicText>();
        t->gid = QStringLiteral("t1");
        t->modify({{"text", s}, {"fontSize", size}, {"color", "#000000"}});
        t->setPosition(x, y);
        return t;
    }
    static QImage blank(int w = 800, int h = 400) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        return img;
    }
    static QRect paintedBox(const QImage& img) { return testsupport::paintedBox(img); }
};

TEST_F(TextGraphicTest, BoundHoldsThePaintedGlyphsAndMatchesThePaintCache) {
    const QString samples[] = {QStringLiteral("Hello\nWorld gy"), QString::fromUtf8("白板 Board\n第二行"),
                               QStringLiteral("one\n\nthree")};
    for (const QString& s : samples) {
        auto t = text(s);
        const DirtyRect bound = t->getBound();
        QImage img = blank();
        {
            QPainter p(&img);
            t->draw(p);
        }
        const QRect painted = paintedBox(img);
        ASSERT_FALSE(painted.isNull()) << s.toStdString();
        // Every painted pixel lies in the bound rounded out to whole pixels.
        const QRect inside = bound.toRectF().toAlignedRect();
        EXPECT_TRUE(inside.contains(painted)) << s.toStdString();
        // The glyphs reach near the right edge of the measured box.
        EXPECT_GE(painted.right(), bound.right - 0.05 * kH * 0.5) << s.toStdString();
        // Each line is one font size high; the paint caches the measured size. The bound holds
        // the measured box at the position, and the glyphs that reach past it.
        const int lines = static_cast<int>(s.count(QLatin1Char('\n'))) + 1;
        EXPECT_NEAR(t->textHeight, lines * 0.05 * kH, 1e-6) << s.toStdString();
        EXPECT_LE(bound.left, 0.1 * kW);
        EXPECT_LE(bound.top, 0.1 * kH);
        EXPECT_GE(bound.right, 0.1 * kW + t->textWidth);
        EXPECT_GE(bound.bottom, 0.1 * kH + t->textHeight);
    }
    // Hidden: neither draw nor the snapshot paints.
    auto hidden = text(QStringLiteral("hidden"));
    hidden->visible = false;
    QImage img = blank();
    QPainter p(&img);
    hidden->draw(p);
    hidden->snapShot(p);
    p.end();
    EXPECT_TRUE(paintedBox(img).isNull());
    EXPECT_EQ(hidden->textWidth, 0.0);
}

TEST_F(TextGraphicTest, FontSizeIsClampedToTheCanvasHeightAndNonPositiveSizesPaintNothing) {
    // A record without a size keeps the default 14 (x H = 12600 px): laid out at H instead.
    auto big = std::make_shared<FGraphicText>();
    big->text = QStringLiteral("A");
    EXPECT_EQ(big->fontSize, 14.0);
    EXPECT_EQ(big->pixelFontSize(), kH);
    EXPECT_NEAR(big->getBound().height(), kH, 1e-6);
    EXPECT_EQ(big->getProps()["fontSize"], 14.0);  // the stored value is kept as received

    for (double size : {0.0, -0.5, std::nan("")}) {
        auto t = text(QStringLiteral("nothing"), 0.1, 0.1);
        t->fontSize = size;  // as a peer's record may carry it
        EXPECT_EQ(t->pixelFontSize(), 0.0) << size;
        QImage img = blank(200, 200);
        QPainter p(&img);
        t->draw(p);
        p.end();
        EXPECT_TRUE(paintedBox(img).isNull()) << size;
        EXPECT_EQ(t->getBound().width(), 0.0) << size;
    }
}

TEST_F(TextGraphicTest, BoundFollowsTheTextItsSizeAndTheCanvasHeight) {
    // Each change must be measured anew, not answered from the last bound's measure.
    auto t = text(QStringLiteral("ab"));
    const DirtyRect first = t->getBound();
    t->modify({{"text", "ab ab ab"}});
    const DirtyRect wider = t->getBound();
    EXPECT_GT(wider.width(), 2 * first.width());
    EXPECT_NEAR(wider.height(), first.height(), 1e-9);
    t->text = QStringLiteral("ab\nab");  // as a loader writes it
    EXPECT_GT(t->getBound().height(), 1.5 * first.height());
    t->modify({{"text", "ab"}, {"fontSize", 0.1}});
    EXPECT_GT(t->getBound().height(), 1.5 * first.height());
    t->modify({{"fontSize", 0.05}});
    EXPECT_EQ(t->getBound(), first);
    GlobalDataManager::instance().setDrawerHeight(450);
    EXPECT_LT(t->getBound().height(), 0.75 * first.height());
}

// The layout is made once per text and size and kept between paints; every change of the text, the
// size or the canvas height paints anew, also when painted without prepareToPaint (a painting thread
// only reads the graphic), and a new colour paints in that colour with the kept layout.
TEST_F(TextGraphicTest, PaintFollowsEveryChangeOfTheKeptLayout) {
    auto t = text(QStringLiteral("ab"));
    const auto paint = [&](bool prepared) {
        QImage img = blank();
        QPainter p(&img);
        if (prepared) {
            t->draw(p);
        } else {
            t->drawPrepared(p);
        }
        p.end();
        return img;
    };
    const QRect first = paintedBox(paint(true));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(paintedBox(paint(true)), first);
    t->modify({{"text", "ab ab ab"}});
    EXPECT_GT(paintedBox(paint(false)).width(), 2 * first.width());
    EXPECT_GT(paintedBox(paint(true)).width(), 2 * first.width());
    t->text = QStringLiteral("ab");  // as a loader writes it
    EXPECT_EQ(paintedBox(paint(false)), first);
    t->modify({{"fontSize", 0.1}});
    EXPECT_GT(paintedBox(paint(true)).height(), 1.5 * first.height());
    t->modify({{"fontSize", 0.05}});
    EXPECT_EQ(paintedBox(paint(true)), first);
    GlobalDataManager::instance().setDrawerHeight(450);
    EXPECT_LT(paintedBox(paint(true)).height(), 0.75 * first.height());
    GlobalDataManager::instance().setDrawerHeight(900);

    t->modify({{"color", "#FF0000"}});
    const QImage red = paint(true);
    EXPECT_EQ(paintedBox(red), first);
    int reddest = 0;
    for (int y = first.top(); y <= first.bottom(); ++y) {
        for (int x = first.left(); x <= first.right(); ++x) {
            const QRgb px = red.pixel(x, y);
            if (qGreen(px) == 0 && qBlue(px) == 0) reddest = std::max(reddest, qRed(px));
        }
    }
    EXPECT_GT(reddest, 200);
}

TEST_F(TextGraphicTest, MoveShiftsTransformedPositionBoundAndPaintButNotTheProps) {
    auto t = text(QStringLiteral("Moved"), 0.1, 0.1);
    const DirtyRect before = t->getBound();
    t->transform(WbMatrix::translation(160, 90));
    t->transformEnd();
    EXPECT_NEAR(t->transformedX, 0.2, 1e-12);
    EXPECT_NEAR(t->transformedY, 0.2, 1e-12);
    const DirtyRect after = t->getBound();
    EXPECT_NEAR(after.left, before.left + 160, 1e-9);
    EXPECT_NEAR(after.bottom, before.bottom + 90, 1e-9);
    EXPECT_EQ(t->getProps()["x"], 0.1);
    EXPECT_EQ(t->getProps()["y"], 0.1);

    // The snapshot paints at the moved position, like the screen.
    QImage img = blank(800, 400);
    {
        QPainter p(&img);
        t->snapShot(p);
    }
    const QRect painted = paintedBox(img);
    ASSERT_FALSE(painted.isNull());
    EXPECT_GE(painted.left(), after.left - 2);
    EXPECT_LE(painted.right(), after.right + 2);
    EXPECT_GT(painted.left(), before.right);

    // "x" alone changes the stored position, the hit-test position waits for transformEnd.
    t->modify({{"x", 0.3}});
    EXPECT_EQ(t->x, 0.3);
    EXPECT_NEAR(t->transformedX, 0.2, 1e-12);
    t->transformEnd();
    EXPECT_NEAR(t->transformedX, 0.4, 1e-12);
}

TEST_F(TextGraphicTest, HitTestsUseTheLastPaintedBoxAtTheTransformedPosition) {
    auto unpainted = text(QStringLiteral("Never painted"), 0.25, 0.5);  // box is the point (400, 450)
    EXPECT_FALSE(unpainted->intersectRegion(QRectF(401, 300, 100, 300)));
    EXPECT_TRUE(unpainted->intersectRegion(QRectF(390, 440, 20, 20)));
    EXPECT_FALSE(unpainted->intersect({410, 455}, {410, 455}));

    auto t = text(QStringLiteral("Erase me"), 0.25, 0.5);
    QImage img = blank(1600, 900);
    {
        QPainter p(&img);
        t->draw(p);
    }
    const double w = t->textWidth, h = t->textHeight;  // box (400, 450) - (400 + w, 450 + h)
    ASSERT_GT(w, 50.0);
    const struct {
        QRectF rect;
        bool hit;
        const char* why;
    } cases[] = {
        {{390, 440, 20, 20}, true, "holds the top-left corner"},
        {{401 + w, 440, 20, 20}, false, "just right of the box"},
        {{410, 455, 5, 5}, true, "lies inside the box"},
        {{410, 400, 5, 200}, true, "crosses the top and bottom edges"},
        {{100, 100, 50, 50}, false, "far away"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t->intersectRegion(c.rect), c.hit) << c.why;
        EXPECT_EQ(t->intersectRegion(DirtyRect::fromRect(c.rect)), c.hit) << c.why;
    }
    EXPECT_TRUE(t->intersect({0, 0}, {410, 460}));
    EXPECT_FALSE(t->intersect({0, 0}, {390, 460}));
    QPainterPath lasso;
    lasso.addRect(QRectF(395 + w, 445 + h, 20, 20));  // holds only P3
    EXPECT_TRUE(t->intersectPath(lasso));
    QPainterPath miss;
    miss.addRect(QRectF(0, 0, 20, 20));
    EXPECT_FALSE(t->intersectPath(miss));

    // Rotating does not turn the hit box: it stays axis-aligned at the moved corner.
    t->transform(WbMatrix::translation(100, 0));
    t->transformEnd();
    EXPECT_FALSE(t->intersectRegion(QRectF(390, 440, 20, 20)));
    EXPECT_TRUE(t->intersectRegion(QRectF(490, 440, 20, 20)));
}

TEST_F(TextGraphicTest, PropsModifyAndCloneRoundTrip) {
    auto t = text(QStringLiteral("Props"), 0.1, 0.2, 0.03);
    t->setGraphicColor(0x80FF0000);
    t->index = 2;
    EXPECT_EQ(t->getProps().dump(),
              R"({"index":2,"text":"Props","fontSize":0.03,"color":"#FF0000","x":0.1,"y":0.2})");

    t->modify(
        {{"index", 3}, {"fontSize", 1}, {"color", static_cast<std::int64_t>(0x4000FF00)}, {"unknown", 1}});
    EXPECT_EQ(t->index, 3);
    EXPECT_EQ(t->fontSize, 1.0);
    EXPECT_EQ(t->color, 0x4000FF00u);  // a colour value keeps its alpha
    t->modify({{"color", "#0000ff"}, {"text", 5}});
    EXPECT_EQ(t->color, 0xFF0000FFu);
    EXPECT_EQ(t->text, "Props");  // a text that is not a string is ignored
    EXPECT_THROW(t->modify({{"text", "changed"}, {"color", "zz"}}), std::invalid_argument);
    EXPECT_EQ(t->text, "Props");

    t->modify({{"fontSize", 0.03}});
    t->setGraphicColor(0x80FF0000);
    t->transform(WbMatrix::translation(16, 9));
    t->textWidth = 70;
    t->textHeight = 27;
    auto copy = std::dynamic_pointer_cast<FGraphicText>(t->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->gid.startsWith(QStringLiteral("t1_c_")));
    EXPECT_EQ(copy->text, "Props");
    EXPECT_EQ(copy->fontSize, 0.03);
    EXPECT_EQ(copy->color, 0xFFFF0000u);  // alpha lost through the colour text
    EXPECT_EQ(copy->index, 3);
    EXPECT_EQ(copy->textWidth, 70);
    EXPECT_NEAR(copy->transformedX, 0.11, 1e-12);
    EXPECT_NEAR(copy->transformedY, 0.21, 1e-12);
    ASSERT_TRUE(copy->transformMatrix.has_value());
    t->transform(WbMatrix::translation(1, 1));
    EXPECT_NE(*copy->transformMatrix, *t->transformMatrix);  // its own copy

    auto made = FGraphicAppGenerator::generateGraphic(30);
    ASSERT_NE(std::dynamic_pointer_cast<FGraphicText>(made), nullptr);
    EXPECT_EQ(made->getType(), 30);
}

}  // namespace
