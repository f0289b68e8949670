/*
 * Confirms that the graphic is a triangle and leaves the keys to withPolygonKeys; a null graphic
 * or another kind gives none.
 */
#include "parser/graphic/triangle/f_graphic_triangle_saver.h"

#include "graphic/f_graphic_triangle.h"

std::optional<ordered_json> FGraphicTriangleSaver::saveChildToString(ordered_json record,
                                                                     const FGraphicPtr& graphic) const {
    const auto shape = std::dynamic_pointer_cast<FGraphicTriangle>(graphic);
    if (!shape) return std::nullopt;
    return withPolygonKeys(std::move(record), *shape);
}
