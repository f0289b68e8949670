/*
 * Builds a triangle from the "pp" vertices of a record, or returns null when there are too few.
 */
#include "parser/graphic/triangle/f_graphic_triangle_loader.h"

#include "graphic/f_graphic_triangle.h"
#include "parser/graphic/closed_shape_record.h"
#include "parser/record_read.h"

FGraphicPtr FGraphicTriangleLoader::loadChildToGraphic4Remote(const ordered_json& record) const {
    const ClosedShapeStyle style = ClosedShapeStyle::read(record);
    const auto* list = RecordRead::find(record, "pp");
    if (!list) return nullptr;
    const std::vector<QPointF> pts = RecordRead::pointListOf(*list, "pp");
    // A shape needs three vertices; anything else builds nothing.
    if (!(pts.size() >= 3)) return nullptr;
    auto shape = std::make_shared<FGraphicTriangle>();
    style.applyTo(*shape);
    // Vertices past the third are ignored: a list of five uses the first three, where the pentagon
    // loader needs an exact count.
    shape->setTrianglePoint(pts[0], pts[1], pts[2]);
    shape->transformEnd();
    return shape;
}
