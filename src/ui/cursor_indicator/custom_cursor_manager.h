#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "ui/cursor_indicator/hot_spot_position.h"

// Turns the tool cursor pictures into native mouse cursors of the cursor registry.
class CustomCursorManager {
public:
    // Registers the PNG asset (a key "assets/images/...") under `key` with its hot spot; answers the
    // registry's answer. Throws std::runtime_error "图像解码失败" when the picture does not decode.
    static QString registerCursorFromPng(const QString& key, const QString& assetPath,
                                         HotSpotPosition hotSpot = HotSpotPosition::topLeft);

    struct ToolCursor {
        QString key;
        QString assetPath;
        HotSpotPosition hotSpot;
    };
    // The six tool cursors in their order of registration, with the pictures for this display.
    [[nodiscard]] static std::vector<ToolCursor> toolCursors();

    // The entry routine's step: registers the cursors one after the other. A picture that cannot be
    // used is logged and its key gets a system cursor, so the board still starts.
    static void registerToolCursors(const std::vector<ToolCursor>& cursors = toolCursors());

    // RGBA PNG bytes -> BGRA pixel bytes, four per pixel, rows in order. Throws std::runtime_error
    // "PNG图像解码失败" when the bytes do not decode.
    [[nodiscard]] static QByteArray _convertPngToBgraManual(const QByteArray& png);

    // The system cursor that stands in for a tool cursor whose picture failed.
    [[nodiscard]] static Qt::CursorShape fallbackShapeFor(const QString& key);
};
