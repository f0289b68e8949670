#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <memory>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_type.h"

namespace testsupport {

// A filled rectangle in drawer pixels that counts its paints; `type` lets it stand for a kind the
// painter tells apart by class (the eraser's, a trace's).
class BoxGraphic : public FGraphic {
public:
    BoxGraphic(QRectF r, QColor c, int t = FGraphicType::typeQuadrilateral) : rect(r), color(c), type(t) {}
    QRectF rect;
    QColor color;
    int type;
    int draws = 0;

    [[nodiscard]] int getType() const override { return type; }
    void onDraw(QPainter& canvas) override;
    [[nodiscard]] DirtyRect getBound() const override { return DirtyRect::fromRect(rect); }
};

// A box with a gid of its own ("box_<n>").
[[nodiscard]] std::shared_ptr<BoxGraphic> box(QRectF r, QColor c = Qt::red,
                                              int type = FGraphicType::typeQuadrilateral);

}  // namespace testsupport
