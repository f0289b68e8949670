#pragma once

#include <QColor>
#include <QPainterPath>

#include "graphic/f_auto_update_color_interface.h"
#include "graphic/f_graphic.h"
#include "graphic/f_shape_transparent_type.h"
#include "platform/json_qstring.h"
#include "platform/wb_paint.h"

// What the polygons, the circle and the capsule share: the outline, the opaque and the
// half-transparent fill paints, the fill style and the first stroke size given.
class ClosedShapeGraphic : public FGraphic, public FAutoUpdateColorInterface {
public:
    double baseStrokeSize = -1;
    WbPaint strokePaint;
    WbPaint fillPaint;
    WbPaint semiFillPaint;
    FShapeTransparentType transparentType = FShapeTransparentType::fullyTransparent;

    // The first positive size stays in baseStrokeSize; the width is size x size ratio, a hairline
    // when that is not positive.
    void setStrokeSize(double size);
    [[nodiscard]] double getStrokeSize() const;
    // Stroke and fill take the colour, the half-transparent fill takes it at alpha 127.
    void setStrokeColor(const QColor& color);
    [[nodiscard]] QColor getStrokeColor() const;
    // Throws std::invalid_argument for a code other than 0, 1 and 2.
    void setShapeType(int code);
    [[nodiscard]] QRgb getGraphicColor() const override;
    void setGraphicColor(QRgb argb) override;

    [[nodiscard]] ordered_json getProps() const override;
    // "index", then "color" (text only), then "type" (integer only; an unknown code throws).
    void modify(const ordered_json& props) override;

protected:
    explicit ClosedShapeGraphic(Qt::PenCapStyle cap, Qt::PenJoinStyle join);

    // Re-applies the stroke size so the outline follows the current size ratio; the shapes rebuild
    // their paths after it.
    void prepareToPaint() override;
    // Paints the path by fill style.
    void paintShape(QPainter& canvas, const QPainterPath& shape) const;
    // Copies colour, stroke size, canvas size and props into a clone; matrices are the caller's.
    void copyStyleInto(ClosedShapeGraphic& target) const;
    // The hexagon lists "alpha" before "fill".
    bool alphaBeforeFill = false;
};
