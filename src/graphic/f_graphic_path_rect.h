#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <memory>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_type.h"
#include "graphic/f_single_path_drawer.h"
#include "platform/wb_paint.h"

// The area swept by the rectangle eraser (graphic type 5): the eraser rectangles not drawn yet,
// in drawer pixels. Painting draws each rectangle once and forgets it, so a repaint costs only
// what was added since the previous one.
class FGraphicPathRect : public FGraphic {
public:
    FGraphicPathRect();

    QList<QRectF> rects;
    WbPaint rectPaint;
    QPainterPath path;
    // Draws `path`; its paint is set by the erasure.
    FSinglePathDrawer singlePathDrawer;

    [[nodiscard]] int getType() const override { return FGraphicType::typePathRect; }

    void onDraw(QPainter& canvas) override;
    // A paint uses up the rectangles it was given.
    [[nodiscard]] bool paintsReadOnly() const override { return false; }
    // The union of `rects`; (0, 0, 0, 0) when there are none.
    [[nodiscard]] DirtyRect getBound() const override;
};

using FGraphicPathRectPtr = std::shared_ptr<FGraphicPathRect>;
