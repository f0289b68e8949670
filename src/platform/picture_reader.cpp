#include "platform/picture_reader.h"

#include <QImageReader>
#include <QList>

QString PictureReader::refusal(QImageReader& reader) {
    // Photos and drawings; not the formats whose cost does not follow from their size (vector
    // pictures, whose drawing may take any time) nor the rarer decoders.
    static const QList<QByteArray> kFormats = {"png", "jpeg", "jpg", "gif", "bmp", "webp"};
    const QByteArray format = reader.format().toLower();
    if (!format.isEmpty() && !kFormats.contains(format)) {
        return QStringLiteral("picture format %1 is not taken").arg(QString::fromLatin1(format));
    }
    const QSize size = reader.size();
    if (!size.isValid()) {
        const QString why = reader.errorString();
        return QStringLiteral("not a picture of a known size") +
               (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    }
    if (qint64(size.width()) * size.height() > kMaxPixels) {
        return QStringLiteral("picture of %1 x %2 pixels is above the limit of %3 pixels")
            .arg(size.width())
            .arg(size.height())
            .arg(kMaxPixels);
    }
    return {};
}

QImage PictureReader::read(QImageReader& reader, QString* error) {
    QString why = refusal(reader);
    QImage image;
    if (why.isEmpty()) {
        image = reader.read();
        if (image.isNull()) why = reader.errorString();
    }
    if (error) *error = why;
    return image;
}
