#pragma once

#include <QColor>

// A graphic whose pure black or pure white colour follows the page background.
class FAutoUpdateColorInterface {
public:
    virtual ~FAutoUpdateColorInterface() = default;

    // The graphic's main colour as 32-bit ARGB.
    [[nodiscard]] virtual QRgb getGraphicColor() const = 0;
    virtual void setGraphicColor(QRgb argb) = 0;
};
