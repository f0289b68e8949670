#include "parser/graphic/pentagon/f_graphic_pentagon_saver.h"

#include "graphic/f_graphic_pentagon.h"
#include "model/color_text.h"

std::optional<ordered_json> FGraphicPentagonSaver::saveChildToString(ordered_json record,
                                               const FGraphicPtr& graphic) const {
    const auto shape = std::dynamic_pointer_cast<FGraphicPentagon>(graphic);
    if (!shape) return std::nullopt;
    record["ps"] = shape->baseStrokeSize;
    record["pc"] = ColorText::toGraphicText(shape->getStrokeColor());
    record["pp"] = pointPairs(shape->points);
    record["pt"] = FShapeTransparentTypes::codeOf(shape->transparentType);
    return record;
}
