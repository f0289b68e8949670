#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>
#include <functional>

class QImageReader;

// Decodes pictures that come from outside the board (a peer's background, the host's snapshot
// background) within a bound: the size in the picture's header is checked before anything is
// decoded, so a small file that claims a huge picture costs a header read, not seconds of decoding
// and hundreds of megabytes.
class PictureReader {
public:
    // 2048 x 2048 (16 MiB decoded): more than the canvas shows, and decoded in a few tens of
    // milliseconds.
    static constexpr qint64 kMaxPixels = qint64(2048) * 2048;

    // Empty when the picture is a PNG, JPEG, GIF, BMP or WebP whose header names a size of at most
    // kMaxPixels; else why the picture is refused. Reads the header only.
    [[nodiscard]] static QString refusal(QImageReader& reader);
    // The decoded picture, or a null image with the reason in `error` (the limit, or the decoder's
    // message).
    [[nodiscard]] static QImage read(QImageReader& reader, QString* error);

    using Done = std::function<void(QImage picture, QString error)>;
    // Reads `file` as `read` does on one of two threads beside the GUI thread (so a board never
    // holds more than two pictures being decoded), then calls `done` on the application's thread;
    // without an application, reads at once. With `keepPicture` false the picture is decoded whole
    // only to know that it can be, and dropped there: `done` then gets a null picture and an empty
    // error on success.
    static void readLater(const QString& file, bool keepPicture, Done done);
};
