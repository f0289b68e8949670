/*
 * Adds a hexagon's stroke colour, base stroke size, corners and transparency code to the record it
 * is given.
 */
#include "parser/graphic/hexagon/f_graphic_hexagon_saver.h"

#include "graphic/f_graphic_hexagon.h"
#include "model/color_text.h"

std::optional<ordered_json> FGraphicHexagonSaver::saveChildToString(ordered_json record,
                                                                    const FGraphicPtr& graphic) const {
    const auto hexagon = std::dynamic_pointer_cast<FGraphicHexagon>(graphic);
    if (!hexagon) return std::nullopt;
    // ordered_json keeps insertion order, so new keys appear in the order of these assignments.
    record["pc"] = ColorText::toGraphicText(hexagon->getStrokeColor());
    record["ps"] = hexagon->baseStrokeSize;
    record["pp"] = pointPairs(hexagon->points);
    record["pt"] = FShapeTransparentTypes::codeOf(hexagon->transparentType);
    return record;
}
