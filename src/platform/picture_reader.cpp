/*
 * Checks a picture's format and size, then decodes it with QImageReader, on the calling thread or
 * on a small pool. An empty reason from the check is what lets a read go on to decode. The pooled
 * path makes its reader inside the worker and queues the result to the application object, so
 * `done` runs from that thread's event loop.
 */
#include "platform/picture_reader.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QList>
#include <QThreadPool>
#include <utility>

QString PictureReader::refusal(QImageReader& reader) {
    // Photos and drawings; not the formats whose cost does not follow from their size (vector
    // pictures, whose drawing may take any time) nor the rarer decoders.
    static const QList<QByteArray> kFormats = {"png", "jpeg", "jpg", "gif", "bmp", "webp"};
    const QByteArray format = reader.format().toLower();
    // An unrecognised format is empty and goes on to the size check, whose message can carry the
    // reader's own error.
    if (!format.isEmpty() && !kFormats.contains(format)) {
        return QStringLiteral("picture format %1 is not taken").arg(QString::fromLatin1(format));
    }
    const QSize size = reader.size();
    if (!size.isValid()) {
        const QString why = reader.errorString();
        return QStringLiteral("not a picture of a known size") +
               (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    }
    // Widened before multiplying, as the product could overflow an int. 2048 x 2049 gives 4196352,
    // above 4194304, and is refused.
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
    // Written on success too, as an empty text, so no earlier message stays behind.
    if (error) *error = why;
    return image;
}

namespace {

QThreadPool& decodePool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();  // lives as long as the process: no decode is cut off at exit
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

}  // namespace

void PictureReader::readLater(const QString& file, bool keepPicture, Done done) {
    const auto readFile = [file, keepPicture] {
        QImageReader reader(file);
        QString error;
        QImage picture = read(reader, &error);
        // Dropped on the worker, so the pixels do not wait in the event queue.
        if (!keepPicture) picture = QImage();
        return std::pair(std::move(picture), std::move(error));
    };
    QCoreApplication* app = QCoreApplication::instance();
    // With no application there is no event loop to queue to, so `done` has run before this
    // returns.
    if (!app) {
        auto [picture, error] = readFile();
        if (done) done(std::move(picture), std::move(error));
        return;
    }
    decodePool().start([readFile, app, done = std::move(done)]() mutable {
        auto [picture, error] = readFile();
        QMetaObject::invokeMethod(
            app,
            [done = std::move(done), picture = std::move(picture), error = std::move(error)]() mutable {
                if (done) done(std::move(picture), std::move(error));
            },
            Qt::QueuedConnection);
    });
}
