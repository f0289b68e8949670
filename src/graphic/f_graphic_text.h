#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

#include "graphic/f_auto_update_color_interface.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_type.h"

class WbTextLayout;

// One block of text on a page (graphic type 30): its top-left corner in relative units, a font
// size as a fraction of the canvas height H and an ARGB colour. Lines end only at line breaks;
// each line is exactly one font size high.
class FGraphicText : public FGraphic, public FAutoUpdateColorInterface {
public:
    // A line taller than the whole canvas is never meant (a record without a size keeps the
    // default 14 x H); larger sizes are laid out at H so they cannot stall painting.
    static constexpr double kMaxFontSizeFraction = 1.0;

    QString text;
    double fontSize = 14.0;  // fraction of H, as received
    QRgb color = 0xFF000000;
    double textWidth = 0.0;  // pixels, from the last paint; the hit tests use them
    double textHeight = 0.0;
    double x = 0.0;  // relative units, before the transform
    double y = 0.0;
    double transformedX = 0.0;  // relative units, with transformMatrix applied
    double transformedY = 0.0;

    // The family list used for painting and measuring alike, so bounds hold the painted glyphs.
    [[nodiscard]] static const QStringList& fontFamilies();

    [[nodiscard]] int getType() const override { return FGraphicType::typeText; }

    void setPosition(double x, double y);
    // The laid-out pixel size: fontSize x H, at most H; 0 (nothing painted) when not positive.
    [[nodiscard]] double pixelFontSize() const;

    void prepareToPaint() override;
    void onDraw(QPainter& canvas) override;
    // Paints as draw does: nothing unless visible.
    void snapShot(QPainter& canvas) override;
    [[nodiscard]] DirtyRect getBound() const override;
    void transformEnd() override;
    [[nodiscard]] bool intersect(QPointF a, QPointF b) const override;
    [[nodiscard]] bool intersectPath(const QPainterPath& lasso) const override;
    // The eraser's test (drawer pixels, half-open corner test).
    [[nodiscard]] bool intersectRegion(const QRectF& rect) const;
    [[nodiscard]] bool intersectRegion(const DirtyRect& r) const { return intersectRegion(r.toRectF()); }
    [[nodiscard]] FGraphicPtr clone() const override;
    // Base keys plus "text", "fontSize", "color" ("#RRGGBB"), "x", "y".
    [[nodiscard]] ordered_json getProps() const override;
    // "index", "text" (string), "fontSize", "x", "y" (any number), "color" (colour text, or an
    // integer ARGB value standing for a colour object); other keys and kinds are ignored. Every
    // value is read before any is applied, so bad colour text throws and changes nothing.
    void modify(const ordered_json& props) override;

    [[nodiscard]] QRgb getGraphicColor() const override { return color; }
    void setGraphicColor(QRgb argb) override { color = argb; }

private:
    // The text laid out at its pixel size, with the measured size and the box of the glyphs
    // (top-left corner at the origin). Made once per text and size, on the thread that owns the
    // graphic, by the first bound query or prepareToPaint after either changed (a full redraw asks
    // for every bound, and shaping a long text costs more than painting it); painting threads only
    // read it. The colour and the transform do not change the layout.
    struct Extent {
        QString text;
        double pixelSize = -1.0;
        std::shared_ptr<const WbTextLayout> layout;
        QSizeF size;
        std::optional<QRectF> ink;
    };
    [[nodiscard]] const Extent& extent() const;
    // Whether the layout made last is the one of the text and size now.
    [[nodiscard]] bool extentFits(double pixelSize) const;
    mutable Extent extent_;
    // P1..P4: the unrotated box at the transformed position with the size of the last paint.
    [[nodiscard]] std::array<QPointF, 4> hitBox() const;
};

using FGraphicTextPtr = std::shared_ptr<FGraphicText>;
