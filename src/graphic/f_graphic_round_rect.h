#pragma once

#include <QRectF>
#include <memory>
#include <optional>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_type.h"
#include "graphic/f_simple_rect_drawer.h"

// The eraser's rounded rectangle that follows the pointer (graphic type 6), drawer pixels.
class FGraphicRoundRect : public FGraphic {
public:
    FGraphicRoundRect() = default;

    std::optional<QRectF> rect;
    FSimpleRectDrawer rectDrawer;

    [[nodiscard]] int getType() const override { return FGraphicType::typeRoundRect; }

    void setRect(const QRectF& r);
    void onDraw(QPainter& canvas) override;
    // `rect`, or (0, 0, 0, 0) while none is set.
    [[nodiscard]] DirtyRect getBound() const override;
};

using FGraphicRoundRectPtr = std::shared_ptr<FGraphicRoundRect>;
