/*
 * Reads style and vertices from the record before the hexagon exists, then applies them to a new
 * shape.
 */
#include "parser/graphic/hexagon/f_graphic_hexagon_loader.h"

#include "graphic/f_graphic_hexagon.h"
#include "parser/graphic/closed_shape_record.h"
#include "parser/record_read.h"

FGraphicPtr FGraphicHexagonLoader::loadChildToGraphic4Remote(const ordered_json& record) const {
    const ClosedShapeStyle style = ClosedShapeStyle::read(record);
    std::vector<QPointF> points;
    // Only a full list of six is read; any other keeps the default vertices.
    if (const auto* v = RecordRead::find(record, "pp"); v && v->is_array() && v->size() == 6) {
        points = RecordRead::pointListOf(*v, "pp");
    }
    auto hexagon = std::make_shared<FGraphicHexagon>();
    style.applyTo(*hexagon);
    // Tested again because the list stays empty when "pp" was absent or skipped, and indexing an
    // empty vector is undefined.
    if (points.size() == 6) {
        hexagon->setPathPoint(points[0], points[1], points[2], points[3], points[4], points[5]);
    }
    return hexagon;
}
