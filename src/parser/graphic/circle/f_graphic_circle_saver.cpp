/*
 * Adds a circle's centre, radius and style to the record that save4Remote began, as the fields
 * hold them.
 */
#include "parser/graphic/circle/f_graphic_circle_saver.h"

#include "graphic/f_graphic_circle.h"
#include "model/color_text.h"

std::optional<ordered_json> FGraphicCircleSaver::saveChildToString(ordered_json record,
                                                                   const FGraphicPtr& graphic) const {
    const auto circle = std::dynamic_pointer_cast<FGraphicCircle>(graphic);
    if (!circle) return std::nullopt;
    record["cx"] = circle->centerX;
    record["cy"] = circle->centerY;
    // "pc" must go out as text, since the circle loader refuses any other kind of value.
    record["pc"] = ColorText::toGraphicText(circle->getStrokeColor());
    record["ps"] = circle->baseStrokeSize;
    record["cr"] = circle->radius;
    record["pt"] = FShapeTransparentTypes::codeOf(circle->transparentType);
    return record;
}
