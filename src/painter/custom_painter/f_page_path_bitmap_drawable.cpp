#include "painter/custom_painter/f_page_path_bitmap_drawable.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTimer>

#include "message/drawer_message_sink.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "model/f_constants.h"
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
    std::weak_ptr<FPagePathBitmapDrawable> weak;
    try {
        weak = weak_from_this();
    } catch (const std::bad_weak_ptr&) {
    }
    if (weak.expired()) {
        // Not held by a shared pointer (never the case on a page): nothing can guard a later
        // completion, so decode now.
        onLoaded(decode(path), path);
        return;
    }
    QTimer::singleShot(0, [weak, path] {
        const QImage loaded = decode(path);
        if (auto self = weak.lock()) self->onLoaded(loaded, path);
    });
}

void FPagePathBitmapDrawable::onLoaded(QImage loaded, const QString& path) {
    if (loaded.isNull()) {
        WbLog::log(QStringLiteral("[FPagePathBitmapDrawable] bitmap 为空，加载失败: ") + path);
        return;
    }
    if (isUnloaded) return;  // the page left the screen meanwhile: hold no decoded picture
    image = std::move(loaded);
    if (painter) {
        painter->requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::bg_changed));
    } else {
        WbLog::log("[FPagePathBitmapDrawable] drawer 为null");
    }
}

QImage FPagePathBitmapDrawable::decode(const QString& path) {
    return path.startsWith(QStringLiteral("assets/")) ? _loadAssetImage(path) : _loadFileImage(path);
}

QImage FPagePathBitmapDrawable::_loadAssetImage(const QString& key) {
    WbResources::ensureLoaded();
    QImageReader reader(QStringLiteral(":/") + key);
    QImage loaded = reader.read();
    if (loaded.isNull()) {
        WbLog::log(QStringLiteral("[FPagePathBitmapDrawable] 加载 asset 失败: ") + reader.errorString());
    }
    return loaded;
}

QImage FPagePathBitmapDrawable::_loadFileImage(const QString& path) {
    QImageReader reader(path);
    QImage loaded = reader.read();
    if (loaded.isNull()) {
        WbLog::log(QStringLiteral("[FPagePathBitmapDrawable] 加载 file 失败: ") + reader.errorString());
    }
    return loaded;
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
    if (asset) WbResources::ensureLoaded();
    QImageReader reader(asset ? QStringLiteral(":/") + localPath : localPath);
    const QImage first = reader.read();
    if (first.isNull()) {
        WbLog::log(QStringLiteral("FPagePathBitmapDrawable snapShot 出错: ") + reader.errorString());
        return;
    }
    drawFitted(canvas, size, first);
}
