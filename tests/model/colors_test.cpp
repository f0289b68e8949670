/*
 * Pins the colour text formats, the built-in colours, the numbering of the background ids and the
 * loading of the rotation handle. Two readers are compared by their results: ColorText::parse
 * returns no value for bad text, while ParserUtils::hexStringToColor accepts looser text and
 * throws when it cannot read it. The later tests change static state that lasts for the whole
 * process, so their starting values and order matter.
 */
#include <gtest/gtest.h>

#include "model/color_text.h"
#include "model/f_constants.h"
#include "parser/f_parser_utils.h"

namespace {

TEST(ColorText, Writer) {
    EXPECT_EQ(ColorText::toHex(QColor(255, 0, 0), false), "FF0000");
    EXPECT_EQ(ColorText::toHex(QColor(255, 0, 0), true), "FFFF0000");
    // The same half-transparent colour loses its alpha in graphic text but keeps it, as the
    // leading 80, in background text.
    EXPECT_EQ(ColorText::toGraphicText(QColor::fromRgba(0x800a0b0c)), "#0A0B0C");
    EXPECT_EQ(ColorText::toBackgroundText(QColor::fromRgba(0x800a0b0c)), "#800A0B0C");
}

TEST(ColorText, StrictReader) {
    struct Case {
        const char* text;
        std::optional<QRgb> argb;
    };
    // One leading # is optional and 3, 6 or 8 digits are read. Three digits are doubled, so f0a
    // becomes FF00AA with alpha FF; eight digits carry the alpha first.
    const Case cases[] = {
        {"#f0a", 0xFFFF00AA},     {"80FF0000", 0x80FF0000},  {"#00bf50", 0xFF00BF50},
        {"0CE4E7EA", 0x0CE4E7EA}, {"#12345", std::nullopt},  {"red", std::nullopt},
        {"", std::nullopt},       {"#", std::nullopt},       {"##FFF", std::nullopt},
        {" #FFF", std::nullopt},  {"#GG0000", std::nullopt}, {"#FF00000", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto color = ColorText::parse(QString::fromLatin1(c.text));
        // Stops the test on a mismatch, so *c.argb below is read only when both sides hold a
        // colour.
        ASSERT_EQ(color.has_value(), c.argb.has_value()) << c.text;
        if (color) {
            EXPECT_EQ(color->rgba(), *c.argb) << c.text;
        }
    }
}

TEST(ParserUtils, HexStringToColor) {
    struct Case {
        const char* text;
        QRgb argb;
    };
    // Only six digits get an opaque alpha. Shorter text is read as a plain number, so #F0A is
    // 0x00000F0A and is not doubled as in the strict reader. Longer text keeps its low 32 bits:
    // the last row gives 0xABCDEF01.
    const Case ok[] = {
        {"#FF8000", 0xFFFF8000},
        {"0x80FF0000", 0x80FF0000},
        {"#ff8000", 0xFFFF8000},
        {"##FF8000", 0xFFFF8000},
        {"FFF", 0x00000FFF},
        {"#F0A", 0x00000F0A},
        {"123456789ABCDEF01", 0x9ABCDEF01 & 0xFFFFFFFF},
    };
    for (const Case& c : ok) {
        EXPECT_EQ(ParserUtils::hexStringToColor(QString::fromLatin1(c.text)).rgba(), c.argb) << c.text;
    }
    // The 0x prefix is accepted in lower case only, and a blank between digits is an error.
    for (const char* bad : {"", "#", "#GG0000", "zz", "0X80FF0000", "12 34"}) {
        EXPECT_THROW((void)ParserUtils::hexStringToColor(QString::fromLatin1(bad)), std::invalid_argument)
            << bad;
    }
}

TEST(Constants, BuiltInColoursAndBackgroundIds) {
    EXPECT_EQ(DefaultBgColors::LightBgColor().rgba(), 0xFFF1F3F6);
    EXPECT_EQ(DefaultBgColors::DarkBgColor().rgba(), 0xFF565657);
    EXPECT_EQ(DefaultBgColors::DotColor().rgba(), 0x0CE4E7EA);
    EXPECT_EQ(DefaultBgColors::ForegroundColor().rgba(), 0xFF000000);
    EXPECT_EQ(ColorConstants::colorTypeOne().rgba(), 0xFF000000);
    EXPECT_EQ(ColorConstants::colorTypeSix().rgba(), 0xFF00BF50);

    // Numbering counts on from base, so the expected ids hold only when it starts at 2.
    WBBgType::base = 2;
    // A marker value that shows initialized() leaves picture alone.
    WBBgType::picture = 99;
    WBBgType::initialized();
    const int ids[] = {WBBgType::grid,
                       WBBgType::plain,
                       WBBgType::tianzige,
                       WBBgType::gridDense,
                       WBBgType::dot,
                       WBBgType::empty,
                       WBBgType::fourLineStaff,
                       WBBgType::coordinateGrid,
                       WBBgType::horizontalStripes,
                       WBBgType::verticalStripes,
                       WBBgType::english,
                       WBBgType::picture};
    // 4 and 14 are missing from the sequence, and base ends at 16, one past the last id.
    const int expected[] = {3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 99};
    for (size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_EQ(ids[i], expected[i]) << i;
    }
    EXPECT_EQ(WBBgType::base, 16);
    // Without this, the second call would count on from 16.
    WBBgType::base = 2;
    WBBgType::initialized();  // repeatable from the same base
    EXPECT_EQ(WBBgType::english, 15);
    // Puts the static counter back for whatever runs next.
    WBBgType::base = 2;
}

}  // namespace

#include "model/f_image_constants.h"

namespace {

TEST(FImageConstants, RotationHandleIsLoadedAt24) {
    // Holds only if nothing in this process has loaded the bitmaps before.
    EXPECT_FALSE(FImageConstants::rotateBitmap().has_value());
    ASSERT_TRUE(FImageConstants::setRotateBitmap());
    ASSERT_TRUE(FImageConstants::bitmaps.has_value());
    EXPECT_EQ(FImageConstants::bitmaps->size(), 11u);
    EXPECT_DOUBLE_EQ(FImageConstants::bitmapSize, 24.0);
    const auto handle = FImageConstants::rotateBitmap();
    ASSERT_TRUE(handle.has_value());
    EXPECT_EQ(handle->size(), QSize(24, 24));
    // A successful load can still leave null slots, so check a slot before drawing it.
    EXPECT_TRUE((*FImageConstants::bitmaps)[0].isNull());
}

}  // namespace
