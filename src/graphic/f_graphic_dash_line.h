#pragma once

#include <QPainterPath>
#include <QPointF>
#include <memory>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_type.h"
#include "platform/wb_paint.h"

// The lasso of the select tool (graphic type 2): a red dashed open outline over a translucent
// red area, in drawer pixels. Never saved, never transformed.
class FGraphicDashLine : public FGraphic {
public:
    FGraphicDashLine();

    QPainterPath outlinePath;
    // The same points as the outline; closed only in a copy when painted.
    QPainterPath areaPath;
    WbPaint outlinePaint;
    WbPaint areaPaint;

    [[nodiscard]] int getType() const override { return FGraphicType::typeDashLine; }

    DirtyRect moveTo(QPointF p);
    DirtyRect line2(QPointF p);
    // True while the outline has no contour of non-zero length.
    [[nodiscard]] bool isEmpty() const;

    void onDraw(QPainter& canvas) override;
    [[nodiscard]] DirtyRect getBound() const override;
    void unload() override;
};

using FGraphicDashLinePtr = std::shared_ptr<FGraphicDashLine>;
