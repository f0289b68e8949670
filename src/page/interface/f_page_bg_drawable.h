#pragma once

#include <QColor>
#include <QPainter>
#include <QSizeF>
#include <memory>

// A page background painter.
class FPageBgDrawable {
public:
    virtual ~FPageBgDrawable() = default;

    // Paints the background over the canvas area of the given size.
    virtual void draw(QPainter& canvas, const QSizeF& size) = 0;
    // The WBBgType id of the kind.
    [[nodiscard]] virtual int getType() const = 0;
    // Release and restore what the background holds (pictures only).
    virtual void unload() = 0;
    virtual void reload() = 0;
    // Painting for the PNG export.
    virtual void snapShot(QPainter& canvas, const QSizeF& size) = 0;
    // The background colour (bgColor), read by the auto-colour rule of the graphics.
    [[nodiscard]] virtual QColor getBgColor() const = 0;
    // The line colour (for the dots: the dot colour); backgrounds are compared by both colours.
    [[nodiscard]] virtual QColor getLineColor() const { return QColor(0, 0, 0); }
    // Drawn, but only at a size without area so far: nothing of it has been painted yet.
    [[nodiscard]] virtual bool waitsForSize() const { return false; }
};

using FPageBgDrawablePtr = std::shared_ptr<FPageBgDrawable>;
