#include "painter/custom_painter/f_page_path_bitmap_drawable.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "message/drawer_message_sink.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "model/f_constants.h"
#include "platform/picture_reader.h"
#include "platform/wb_log.h"
#include "platform/wb_resources.h"

int FPagePathBitmapDrawable::getType() const { return WBBgType::picture; }

void FPagePathBitmapDrawable::unload() {
    isUnloaded = true;
    FPageBitmapBgDrawable::unload();
}

void FPagePathBitmapDrawable::reload() {
    isUnloaded = false;
    if (!localPath.isEmpty()) loadBitmap(localPath);
}

void FPagePathBitmapDrawable::loadBitmap(const QString& path) {
    localPath = path;
    const quint64 load = ++loads;
    std::weak_ptr<FPagePathBitmapDrawable> weak;
    try {
        weak = weak_from_this();
    } catch (const std::bad_weak_ptr&) {
    }
    if (weak.expired()) {
        // Not held by a shared pointer (never the case on a page): nothing can guard a later
        // completion, so decode now.
        QString error;
        QImage loaded = decode(path, &error);
        onLoaded(std::move(loaded), error, path);
        return;
    }
    // Beside the GUI thread, so that a page's new picture never holds up the board.
    PictureReader::readLater(readerPath(path), true, [weak, path, load](QImage loaded, QString error) {
        const auto self = weak.lock();
        // A newer load of this background answers instead (loads can end out of order).
        if (self && self->loads == load) self->onLoaded(std::move(loaded), error, path);
    });
}

void FPagePathBitmapDrawable::takePicture(const QString& path, QImage picture) {
    localPath = path;
    ++loads;
    isUnloaded = false;
    onLoaded(std::move(picture), QString(), path);
}

void FPagePathBitmapDrawable::onLoaded(QImage loaded, const QString& error, const QString& path) {
    if (loaded.isNull()) {
        WbLog::log(QStringLiteral("[FPagePathBitmapDrawable] 加载 %1 失败: ")
                       .arg(path.startsWith(QStringLiteral("assets/")) ? QStringLiteral("asset") : QStringLiteral("file")) +
                   error);
        WbLog::log(QStringLiteral("[FPagePathBitmapDrawable] bitmap 为空，加载失败: ") + path);
        return;
    }
    if (isUnloaded) return;  // the page left the screen meanwhile: hold no decoded picture
    image = std::move(loaded);
    imagePath = path;
    if (painter) {
        painter->requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::bg_changed));
    } else {
        WbLog::log("[FPagePathBitmapDrawable] drawer 为null");
    }
}

QString FPagePathBitmapDrawable::readerPath(const QString& path) {
    if (!path.startsWith(QStringLiteral("assets/"))) return path;
    WbResources::ensureLoaded();
    return QStringLiteral(":/") + path;
}

QImage FPagePathBitmapDrawable::decode(const QString& path, QString* error) {
    QImageReader reader(readerPath(path));
    return PictureReader::read(reader, error);
}

void FPagePathBitmapDrawable::snapShot(QPainter& canvas, const QSizeF& size) {
    if (localPath.isEmpty()) {
        WbLog::log("FPagePathBitmapDrawable snapShot: 要加载的背景图本地路径为空");
        return;
    }
    // An asset key is read from the assets, as on screen; the export would otherwise lose it.
    const bool asset = localPath.startsWith(QStringLiteral("assets/"));
    if (!asset && !QFileInfo::exists(localPath)) {
        WbLog::log("FPagePathBitmapDrawable snapShot: 文件不存在");
        return;
    }
    // The picture on screen is the file's: no second decode on the GUI thread.
    if (image && !image->isNull() && imagePath == localPath) {
        drawFitted(canvas, size, *image);
        return;
    }
    QString error;
    const QImage first = decode(localPath, &error);
    if (first.isNull()) {
        WbLog::log(QStringLiteral("FPagePathBitmapDrawable snapShot 出错: ") + error);
        return;
    }
    drawFitted(canvas, size, first);
}
