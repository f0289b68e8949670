/*
 * Builds a quadrilateral from a record that keeps its corners under "rect", where the hexagon,
 * pentagon and triangle use "pp".
 */
#include "parser/graphic/quadrilateral/f_graphic_quadrilateral_loader.h"

#include "graphic/f_graphic_quadrilateral.h"
#include "parser/graphic/closed_shape_record.h"
#include "parser/record_read.h"

FGraphicPtr FGraphicQuadrilateralLoader::loadChildToGraphic4Remote(const ordered_json& record) const {
    const ClosedShapeStyle style = ClosedShapeStyle::read(record);
    const auto* list = RecordRead::find(record, "rect");
    if (!list) return nullptr;
    const std::vector<QPointF> pts = RecordRead::pointListOf(*list, "rect");
    // A shape needs exactly four vertices; anything else builds nothing.
    if (!(pts.size() == 4)) return nullptr;
    auto shape = std::make_shared<FGraphicQuadrilateral>();
    style.applyTo(*shape);
    // The corners go in before transformEnd, which would otherwise run on the new shape's
    // defaults.
    shape->setQuadrilateralPoint(pts[0], pts[1], pts[2], pts[3]);
    shape->transformEnd();
    return shape;
}
