#include "parser/graphic/line/f_graphic_line_saver.h"

#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_type.h"
#include "model/color_text.h"

std::optional<ordered_json> FGraphicLineSaver::saveChildToString(ordered_json record,
                                                                 const FGraphicPtr& graphic) const {
    const auto line = std::dynamic_pointer_cast<FGraphicLine>(graphic);
    if (!line) return std::nullopt;
    record["pc"] = ColorText::toGraphicText(line->getStrokeColor());
    record["ps"] = line->baseStrokeSize;
    record["pps"] = pointPair(line->points[0]);
    record["ppe"] = pointPair(line->points[1]);
    record["pt"] = FGraphicType::typeLine;
    return record;
}
