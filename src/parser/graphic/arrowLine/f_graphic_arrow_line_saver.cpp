#include "parser/graphic/arrowLine/f_graphic_arrow_line_saver.h"

#include "graphic/f_graphic_arrow_line.h"
#include "graphic/f_graphic_type.h"
#include "model/color_text.h"

std::optional<ordered_json> FGraphicArrowLineSaver::saveChildToString(ordered_json record,
                                                                      const FGraphicPtr& graphic) const {
    const auto arrow = std::dynamic_pointer_cast<FGraphicArrowLine>(graphic);
    if (!arrow) return std::nullopt;
    record["pc"] = ColorText::toGraphicText(arrow->getStrokeColor());
    record["ps"] = arrow->baseStrokeSize;
    record["pps"] = pointPair(arrow->points[0]);
    record["ppe"] = pointPair(arrow->points[1]);
    record["pt"] = FGraphicType::typeArrowLine;
    record["plt"] = LineTypes::codeOf(arrow->lineType);
    return record;
}
