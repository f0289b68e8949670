#pragma once

#include <QString>
#include <functional>
#include <optional>

// Picks the 1x or the high-resolution picture of each tool cursor for the primary display.
class FinalResolutionHelper {
public:
    // What the display-information service tells about the primary display: its width in
    // logical pixels and its scale factor, when it gives one.
    struct DisplayInfo {
        double width = 0.0;
        std::optional<double> scaleFactor;
    };
    // Throws when the display cannot be queried.
    using DisplayQuery = std::function<DisplayInfo()>;

    // The eraser rectangle of the eraser gesture: the size of the eraser-down picture, written when
    // that cursor's path is asked for (at start-up, with the cursors).
    // The size itself is the gesture's own (one definition, FGestureRectErasure).
    static double eraserIconWidth;
    static double eraserIconHeight;

    [[nodiscard]] static QString getCursorImagePath();
    [[nodiscard]] static QString getTextCursorImagePath();
    [[nodiscard]] static QString getEraserCursorImagePath();
    [[nodiscard]] static QString getPenCursorImagePath();
    [[nodiscard]] static QString getShapeCursorImagePath();
    [[nodiscard]] static QString getEraserDownCursorImagePath();

    // Whether the primary display counts as high resolution (width x scale >= 2560); false with a
    // log when the display cannot be queried.
    [[nodiscard]] static bool isHighResolution();

    // Replaces the display query (tests); a null function restores the screen's own.
    static void setDisplayQueryForTest(DisplayQuery query);

private:
    [[nodiscard]] static QString pathFor(const QString& fileName);
};
