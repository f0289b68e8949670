/*
 * Feeds pictures held in memory to PictureReader through a QImageReader, and checks which are
 * decoded and what error the others give. Pixel count, format and intact data each decide.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "platform/picture_reader.h"
#include "support/flat_png.h"

namespace {

QByteArray encoded(QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT, as a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

QImage read(QByteArray bytes, QString* error) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return PictureReader::read(reader, error);
}

}  // namespace

// The size in the header decides before any decoding: a 30000 x 30000 picture of one colour is a
// file of a few hundred KB that would take gigabytes and seconds to decode.
TEST(PictureReader, RefusesByTheHeadersSizeBeforeDecoding) {
    const QByteArray bomb = testsupport::flatPng(30000, 30000);
    EXPECT_LT(bomb.size(), 400 * 1024);
    // The limit itself is allowed: 2048 x 2048 is exactly 4194304 pixels, while 2049 x 2048 is
    // 4196352 and is refused.
    struct Case {
        QByteArray bytes;
        QString error;  // empty: decoded
        QSize size;
    } cases[] = {
        {bomb, "picture of 30000 x 30000 pixels is above the limit of 4194304 pixels", {}},
        {testsupport::flatPng(2049, 2048), "picture of 2049 x 2048 pixels is above the limit of 4194304 pixels", {}},
        {testsupport::flatPng(2048, 2048), "", {2048, 2048}},
        {encoded({4, 3}, "PNG"), "", {4, 3}},
        {encoded({64, 48}, "JPEG"), "", {64, 48}},
        {encoded({5, 5}, "BMP"), "", {5, 5}},
        {encoded({5, 5}, "XPM"), "picture format xpm is not taken", {}},
        {"<html>not a picture</html>", "not a picture of a known size: Unsupported image format", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        // Starts non-empty, so the decoded cases also show that a successful read clears the
        // error.
        QString error = "unset";
        const QImage image = read(c.bytes, &error);
        EXPECT_EQ(error, c.error);
        // A null QImage reports 0 x 0, whereas a default QSize is -1 x -1, so refused cases cannot
        // use their size field.
        EXPECT_EQ(image.size(), c.error.isEmpty() ? c.size : QSize(0, 0));
    }
}

TEST(PictureReader, ATornPictureIsAnErrorNotAPicture) {
    const QByteArray whole = encoded({300, 300}, "PNG");
    QString error;
    // The first half still holds the header with a permitted size, so the failure comes from
    // decoding.
    EXPECT_TRUE(read(whole.left(whole.size() / 2), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}
