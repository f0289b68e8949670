/*
 * Builds a pentagon from a record, or returns null when "pp" does not yield its five vertices.
 */
#include "parser/graphic/pentagon/f_graphic_pentagon_loader.h"

#include "graphic/f_graphic_pentagon.h"
#include "parser/graphic/closed_shape_record.h"
#include "parser/record_read.h"

FGraphicPtr FGraphicPentagonLoader::loadChildToGraphic4Remote(const ordered_json& record) const {
    const ClosedShapeStyle style = ClosedShapeStyle::read(record);
    const auto* list = RecordRead::find(record, "pp");
    if (!list) return nullptr;
    const std::vector<QPointF> pts = RecordRead::pointListOf(*list, "pp");
    // A shape needs exactly five vertices; anything else builds nothing.
    if (!(pts.size() == 5)) return nullptr;
    auto shape = std::make_shared<FGraphicPentagon>();
    style.applyTo(*shape);
    shape->setPentagonPoints(pts[0], pts[1], pts[2], pts[3], pts[4]);
    // Comes after the vertices are set; called earlier, it would run on the new shape's default
    // points.
    shape->transformEnd();
    return shape;
}
