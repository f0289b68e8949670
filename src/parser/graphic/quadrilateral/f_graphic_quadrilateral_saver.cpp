/*
 * Adds a quadrilateral's stroke size, stroke colour, corners and transparency code to the record.
 */
#include "parser/graphic/quadrilateral/f_graphic_quadrilateral_saver.h"

#include "graphic/f_graphic_quadrilateral.h"
#include "model/color_text.h"

std::optional<ordered_json> FGraphicQuadrilateralSaver::saveChildToString(ordered_json record,
                                                    const FGraphicPtr& graphic) const {
    const auto shape = std::dynamic_pointer_cast<FGraphicQuadrilateral>(graphic);
    if (!shape) return std::nullopt;
    // Written here and not through withPolygonKeys, because the corners belong under "rect" and
    // "ps" comes before "pc".
    record["ps"] = shape->baseStrokeSize;
    record["pc"] = ColorText::toGraphicText(shape->getStrokeColor());
    record["rect"] = pointPairs(shape->points);
    record["pt"] = FShapeTransparentTypes::codeOf(shape->transparentType);
    return record;
}
