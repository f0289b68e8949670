/*
 * Writes small pictures with PngWriter into a buffer, decodes the bytes and compares every pixel.
 * Both sources have the same alpha-capable format, so whether the file gets an alpha channel must
 * follow from the pixels, not the format.
 */
#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "platform/png_writer.h"

namespace {

QImage readBack(const QByteArray& bytes) { return QImage::fromData(bytes, "PNG"); }

}  // namespace

TEST(PngWriterTest, OpaquePicturesAreWrittenAsRgbTranslucentOnesAsRgbaAndReadBackUnchanged) {
    QImage opaque(37, 21, QImage::Format_ARGB32_Premultiplied);
    QImage translucent(37, 21, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 37; ++x) {
            opaque.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) % 256));
            // The alpha runs through many values including 0, as at (0, 0), where premultiplying
            // loses the colour.
            translucent.setPixel(x, y, qPremultiply(qRgba(x * 7, y * 11, 200, (x * 13 + y) % 256)));
        }
    }
    for (const bool withAlpha : {false, true}) {
        const QImage& source = withAlpha ? translucent : opaque;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(PngWriter::write(source, buffer));
        const QImage back = readBack(buffer.data());
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.hasAlphaChannel(), withAlpha);
        // Translucent pixels are stored unpremultiplied, as PNG holds them.
        const QImage got = back.convertToFormat(QImage::Format_ARGB32);
        int differ = 0;
        for (int y = 0; y < 21; ++y) {
            // Premultiplying rounds colours at low alpha, so the expected value is worked out from
            // the stored pixel, not from the colour first put in.
            for (int x = 0; x < 37; ++x) differ += qUnpremultiply(source.pixel(x, y)) != got.pixel(x, y);
        }
        EXPECT_EQ(differ, 0);
    }
}

TEST(PngWriterTest, ANullPictureOrADeviceThatRefusesTheBytesIsAFailure) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(PngWriter::write(QImage(), buffer));
    QBuffer readOnly;
    // Open, but for reading only, so the buffer takes no bytes and write must report that.
    readOnly.open(QIODevice::ReadOnly);
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    EXPECT_FALSE(PngWriter::write(image, readOnly));
}
