/*
 * Every tool picture takes the same path: its PNG is read from the Qt resources, decoded,
 * reordered to BGRA bytes and handed to CursorRegistry with a hot spot and a pixel ratio.
 * registerToolCursors drives this for a list, by default the one from toolCursors, and turns both
 * an exception and an empty answer into a log line plus a system cursor, so the key is registered
 * either way. Nothing is stored here; the results live in the registry singleton.
 */
#include "ui/cursor_indicator/custom_cursor_manager.h"

#include <QFile>
#include <QImage>
#include <exception>
#include <stdexcept>

#include "platform/wb_log.h"
#include "platform/wb_resources.h"
#include "ui/cursor_indicator/cursor_registry.h"
#include "ui/cursor_indicator/final_resolution_helper.h"

namespace {

// An asset that cannot be opened gives empty bytes. These do not decode, so for the caller a
// missing file ends in the same exception as a damaged one.
QByteArray readAsset(const QString& assetPath) {
    WbResources::ensureLoaded();
    QFile file(QStringLiteral(":/") + assetPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace

QString CustomCursorManager::registerCursorFromPng(const QString& key, const QString& assetPath,
                                                   HotSpotPosition hotSpot) {
    const QByteArray bytes = readAsset(assetPath);
    const QImage picture = QImage::fromData(bytes, "PNG");
    if (picture.isNull()) throw std::runtime_error("图像解码失败");
    const int w = picture.width();
    const int h = picture.height();
    // Decodes the same bytes a second time, so the result has exactly the w * h * 4 bytes that the
    // registry checks for.
    const QByteArray bgra = _convertPngToBgraManual(bytes);
    const QPoint spot = hotSpotOf(hotSpot, w, h);
    // The folder in the path alone decides the ratio: "assets/images/2.0x/ico_mouse_pen.png" gives
    // 2.0, so a picture 64 pixels wide covers 32 logical pixels, while a path without that folder
    // gives 1.0.
    const double dpr = assetPath.contains(QStringLiteral("/2.0x/")) ? 2.0 : 1.0;
    return CursorRegistry::instance().registerCursor(key, bgra, w, h, spot.x(), spot.y(), dpr);
}

QByteArray CustomCursorManager::_convertPngToBgraManual(const QByteArray& png) {
    QImage picture = QImage::fromData(png, "PNG");
    if (picture.isNull()) throw std::runtime_error("PNG图像解码失败");
    // This format stores R, G, B, A in that byte order on any machine, so the fixed indexes in the
    // loop hold whatever format the PNG decoded to.
    picture = picture.convertToFormat(QImage::Format_RGBA8888);
    const int w = picture.width();
    const int h = picture.height();
    QByteArray out(qsizetype(w) * h * 4, Qt::Uninitialized);
    auto* dst = reinterpret_cast<uchar*>(out.data());
    for (int y = 0; y < h; ++y) {
        const uchar* src = picture.constScanLine(y);
        for (int x = 0; x < w * 4; x += 4) {
            dst[0] = src[x + 2];
            dst[1] = src[x + 1];
            dst[2] = src[x];
            dst[3] = src[x + 3];
            dst += 4;
        }
    }
    return out;
}

Qt::CursorShape CustomCursorManager::fallbackShapeFor(const QString& key) {
    if (key == QLatin1String("select")) return Qt::ArrowCursor;
    if (key == QLatin1String("text")) return Qt::IBeamCursor;
    if (key == QLatin1String("pen")) return Qt::CrossCursor;
    if (key == QLatin1String("shape")) return Qt::CrossCursor;
    return Qt::PointingHandCursor;  // eraser, eraser down
}

std::vector<CustomCursorManager::ToolCursor> CustomCursorManager::toolCursors() {
    return {
        {QStringLiteral("select"), FinalResolutionHelper::getCursorImagePath(), HotSpotPosition::topLeft},
        {QStringLiteral("text"), FinalResolutionHelper::getTextCursorImagePath(), HotSpotPosition::topLeft},
        {QStringLiteral("eraser"), FinalResolutionHelper::getEraserCursorImagePath(),
         HotSpotPosition::center},
        {QStringLiteral("pen"), FinalResolutionHelper::getPenCursorImagePath(), HotSpotPosition::bottomLeft},
        {QStringLiteral("shape"), FinalResolutionHelper::getShapeCursorImagePath(), HotSpotPosition::topLeft},
        {QStringLiteral("eraserD"), FinalResolutionHelper::getEraserDownCursorImagePath(),
         HotSpotPosition::center},
    };
}

void CustomCursorManager::registerToolCursors(const std::vector<ToolCursor>& cursors) {
    for (const ToolCursor& cursor : cursors) {
        QString error;
        try {
            // An empty answer is a refusal without an exception; it falls through to the same
            // system cursor as a failed decode.
            if (!registerCursorFromPng(cursor.key, cursor.assetPath, cursor.hotSpot).isEmpty()) continue;
            error = QStringLiteral("not registered");
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        WbLog::log(QStringLiteral("cursor \"") + cursor.key +
                   QStringLiteral("\" falls back to a system cursor: ") + error);
        CursorRegistry::instance().registerSystemCursor(cursor.key, fallbackShapeFor(cursor.key));
    }
}
