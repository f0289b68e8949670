#pragma once

#include <QImage>
#include <QString>
#include <memory>

#include "painter/custom_painter/f_page_bitmap_bg_drawable.h"

// The picture background read from a local file or from an asset key ("assets/..."). Loading is
// asynchronous: the picture is decoded beside the GUI thread, and the result, taken on the GUI
// thread, is dropped when the background was unloaded (or destroyed) or loaded again meanwhile.
class FPagePathBitmapDrawable : public FPageBitmapBgDrawable,
                                public std::enable_shared_from_this<FPagePathBitmapDrawable> {
public:
    FPagePathBitmapDrawable() = default;

    [[nodiscard]] int getType() const override;
    void unload() override;
    void reload() override;
    // For the export the local file is read again, so the picture need not be held; a picture held
    // from that file is drawn as it is.
    void snapShot(QPainter& canvas, const QSizeF& size) override;

    void loadBitmap(const QString& path);
    // Takes a picture already decoded from `path` as a load of it that has just ended would (a
    // load still under way is dropped).
    void takePicture(const QString& path, QImage picture);

    bool isUnloaded = false;
    QString localPath;
    QString imageUrl;

private:
    // Counts the loads started, so that only the newest one's picture is taken.
    quint64 loads = 0;
    // The file `image` was decoded from.
    QString imagePath;

    // What a reader opens for `path`: the file, or the asset behind the key.
    [[nodiscard]] static QString readerPath(const QString& path);
    // The decoded picture of `path` (a file, or an asset key), or a null image and the reason in
    // `error`; a picture above the pixel limit is refused before decoding. Safe off the GUI thread.
    [[nodiscard]] static QImage decode(const QString& path, QString* error);
    void onLoaded(QImage loaded, const QString& error, const QString& path);
};

using FPagePathBitmapDrawablePtr = std::shared_ptr<FPagePathBitmapDrawable>;
