#pragma once

#include <QImage>
#include <QString>
#include <memory>

#include "painter/custom_painter/f_page_bitmap_bg_drawable.h"

// The picture background read from a local file or from an asset key ("assets/..."). Loading is
// asynchronous: the result arrives after the current event and is dropped when the background was
// unloaded (or destroyed) meanwhile.
class FPagePathBitmapDrawable : public FPageBitmapBgDrawable,
                                public std::enable_shared_from_this<FPagePathBitmapDrawable> {
public:
    FPagePathBitmapDrawable() = default;

    [[nodiscard]] int getType() const override;
    void unload() override;
    void reload() override;
    // For the export the local file is read again, so the picture need not be held.
    void snapShot(QPainter& canvas, const QSizeF& size) override;

    void loadBitmap(const QString& path);

    bool isUnloaded = false;
    QString localPath;
    QString imageUrl;

private:
    // The decoded picture of `path`, or a null image (logged) when it cannot be read.
    [[nodiscard]] static QImage decode(const QString& path);
    [[nodiscard]] static QImage _loadAssetImage(const QString& key);
    [[nodiscard]] static QImage _loadFileImage(const QString& path);
    void onLoaded(QImage loaded, const QString& path);
};

using FPagePathBitmapDrawablePtr = std::shared_ptr<FPagePathBitmapDrawable>;
