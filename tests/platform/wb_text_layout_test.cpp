/*
 * Checks that the size WbTextLayout reports agrees with what it paints, and that sizes scale, stay
 * bounded and remain finite in extreme cases. The first test paints at an offset and compares the
 * painted pixels with a box of the reported size at that same offset. The others compare
 * measurements with each other or with plain arithmetic, which avoids fixed glyph widths that
 * depend on the installed fonts.
 */
#include "platform/wb_text_layout.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "support/test_support.h"

using testsupport::paintedBox;

TEST(WbTextLayoutTest, MeasuredBoxHoldsThePaintedGlyphs) {
    struct Case {
        QString text;
        double px;
        QStringList families;
        std::optional<double> factor;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Hello\nWorld gy"), 27.45, {"Arial", QStringLiteral("微软雅黑")}, 1.0},
        {QStringLiteral("白板 Board"), 40.0, {"Arial", QStringLiteral("微软雅黑")}, 1.0},
        {QStringLiteral("Name label"), 12.0, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const WbTextLayout layout(c.text, c.px, c.families, c.factor);
        QImage img(600, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            layout.paint(p, QPointF(20, 30), Qt::black);
        }
        const QRectF box(QPointF(20, 30), layout.size());
        const QRect painted = paintedBox(img);
        // A null box means nothing was painted, and the edge comparisons below would then say
        // nothing about the layout.
        ASSERT_FALSE(painted.isNull()) << c.text.toStdString();
        // Glyphs stay inside the measured box (a pixel of anti-aliasing aside) ...
        EXPECT_GE(painted.left(), box.left() - 2) << c.text.toStdString();
        EXPECT_GE(painted.top(), box.top() - 2) << c.text.toStdString();
        EXPECT_LE(painted.right(), box.right() + 2) << c.text.toStdString();
        EXPECT_LE(painted.bottom(), box.bottom() + 2) << c.text.toStdString();
        // ... and fill most of it: the box is not a loose guess.
        EXPECT_GE(painted.right(), box.right() - c.px * 0.3) << c.text.toStdString();
        // Glyphs rarely reach both the top and bottom of their line, so the height bound is looser
        // than the width bound.
        EXPECT_GE(painted.height(), box.height() * 0.6) << c.text.toStdString();
    }
}

TEST(WbTextLayoutTest, LineHeightFactorGivesOneSizePerLine) {
    // Three lines at 20 pixels with factor 1.0 give 3 * 20 = 60, whatever line spacing the font
    // itself asks for.
    const WbTextLayout three(QStringLiteral("a\nb\nc"), 20.0, {"Arial"}, 1.0);
    EXPECT_NEAR(three.height(), 60.0, 1e-9);
    EXPECT_EQ(three.lineCount(), 3);
    // Widths scale linearly with a fractional size.
    const WbTextLayout small(QStringLiteral("Scaling text"), 20.0, {"Arial"}, 1.0);
    const WbTextLayout large(QStringLiteral("Scaling text"), 30.6, {"Arial"}, 1.0);
    // The expected ratio is 1.53, and the tolerance accepts 1.50 to 1.56 for rounding in glyph
    // advances.
    EXPECT_NEAR(large.width() / small.width(), 30.6 / 20.0, 0.03);
}

TEST(WbTextLayoutTest, NonPositiveOrHugeSizesAreSafe) {
    for (double px : {0.0, -5.0, std::nan("")}) {
        const WbTextLayout layout(QStringLiteral("text"), px, {}, 1.0);
        EXPECT_EQ(layout.size(), QSizeF(0, 0));
        QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        layout.paint(p, QPointF(0, 0), Qt::black);  // paints nothing, must not crash
    }
    const WbTextLayout huge(QStringLiteral("x"), 1e7, {}, 1.0);
    EXPECT_LE(huge.pixelSize(), WbTextLayout::kMaxPixelSize);
}

TEST(WbTextLayoutTest, AMillionCharacterLineMeasuresItsRealWidth) {
    // Qt's own advance of such a line wraps around; a thousandth of it measured alone gives the scale.
    const QString piece = QStringLiteral("ab");
    // 500 repeats of two characters make 1,000 and 500,000 repeats make 1,000,000, hence the
    // expected ratio of 1000.
    const WbTextLayout small(piece.repeated(500), 40);
    const WbTextLayout big(piece.repeated(500000), 40);
    ASSERT_GT(small.width(), 0);
    EXPECT_NEAR(big.width() / small.width(), 1000.0, 1.0);
}
