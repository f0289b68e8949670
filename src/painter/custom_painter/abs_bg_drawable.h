#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <memory>

#include "page/interface/f_page_bg_drawable.h"
#include "platform/wb_paint.h"

// Base of the pattern backgrounds: they are computed from the canvas size alone and hold no
// picture, so unloading and reloading them is free and a snapshot draws them as on screen.
class AbsBgDrawable : public FPageBgDrawable {
public:
    ~AbsBgDrawable() override = default;

    void unload() override {}
    void reload() override {}
    void snapShot(QPainter& canvas, const QSizeF& size) override { draw(canvas, size); }

    [[nodiscard]] QColor getBgColor() const override { return bgColor; }
    [[nodiscard]] bool waitsForSize() const override { return waitingForSize; }
    [[nodiscard]] QColor getLineColor() const override;
    // Patterns without lines ignore it.
    virtual void setLineColor(const QColor& color);

    QColor bgColor;
    QColor bgLineColor;

protected:
    AbsBgDrawable(const QColor& bg, const QColor& line);

    // Fills the whole canvas area with the background colour, replacing what is there.
    void fillBackground(QPainter& canvas, const QSizeF& size) const;
    // Clears the layer, then fills it with the background colour on a bounded board; an infinite
    // board stays transparent.
    void clearAndFill(QPainter& canvas, const QSizeF& size) const;
    // Antialiased butt-capped stroke, the look every pattern line has.
    [[nodiscard]] static WbPaint strokePaint(const QColor& color, double width);
    // A straight dashed line beginning with a dash; draws nothing when a length is not positive.
    static void drawDashedLine(QPainter& canvas, const WbPaint& paint, QPointF from, QPointF to, double dash,
                               double gap);
    [[nodiscard]] static double sizeRatio();

    // The size memory that the patterns which have one begin their draw with: the first size with
    // area is remembered in `width` and `height` (truncated to whole pixels when Side is int); a size
    // without area paints nothing and leaves the memory open, so a background first drawn before the
    // canvas has its size appears at the first real one. Returns whether to paint.
    template <typename Side>
    bool rememberSize(Side& width, Side& height, const QSizeF& size) {
        const Side w = static_cast<Side>(size.width());
        const Side h = static_cast<Side>(size.height());
        if (!(w > 0) || !(h > 0)) {
            if (width == -1 || height == -1) waitingForSize = true;
            return false;
        }
        if (width == -1 || height == -1) {
            width = w;
            height = h;
        }
        waitingForSize = false;
        return true;
    }

private:
    bool waitingForSize = false;
};

using AbsBgDrawablePtr = std::shared_ptr<AbsBgDrawable>;
