/*
 * Loads the rotation handle picture into a shared slot and hands out copies of it.
 */
#include "model/f_image_constants.h"

#include <QImageReader>

#include "platform/wb_log.h"
#include "platform/wb_resources.h"

bool FImageConstants::setRotateBitmap() {
    // The slots are created once, so a repeated call keeps the others, and a failed reload leaves
    // an earlier picture in slot 1.
    if (!bitmaps) {
        bitmaps = std::vector<QImage>(11);
    }
    bitmapSize = 24.0;
    QImage image = _readBitmapFromResource();
    if (image.isNull()) {
        return false;
    }
    (*bitmaps)[1] = image;
    return true;
}

QImage FImageConstants::_readBitmapFromResource() {
    WbResources::ensureLoaded();
    QImageReader reader(QStringLiteral(":/assets/images/selected_rotate.png"));
    reader.setScaledSize(QSize(24, 24));
    QImage image = reader.read();
    if (image.isNull()) {
        WbLog::log(QStringLiteral("selected_rotate.png: ") + reader.errorString());
    }
    return image;
}

std::optional<QImage> FImageConstants::rotateBitmap() {
    // Covers both slots never created and a picture that failed to load.
    if (!bitmaps || (*bitmaps)[1].isNull()) {
        return std::nullopt;
    }
    return (*bitmaps)[1];
}
