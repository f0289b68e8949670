#pragma once

#include <QImage>
#include <optional>
#include <vector>

// Pictures shared by the graphics: slot 1 holds the rotation handle of the selection frame.
class FImageConstants {
public:
    // 11 slots, absent until setRotateBitmap runs; a null QImage is an empty slot.
    static inline std::optional<std::vector<QImage>> bitmaps;
    static inline double bitmapSize = 0.0;

    // Creates the slots, sets bitmapSize to 24 and stores the rotation handle in slot 1.
    // Returns false (slot 1 stays empty) when the asset is missing or cannot be decoded.
    static bool setRotateBitmap();
    // "assets/images/selected_rotate.png" decoded at 24 x 24; a null image on failure.
    [[nodiscard]] static QImage _readBitmapFromResource();
    // The rotation handle when loaded.
    [[nodiscard]] static std::optional<QImage> rotateBitmap();
};
