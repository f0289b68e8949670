/*
 * Adds a trace's pen colour, base pen size, pen code and points to the record.
 */
#include "parser/graphic/trace/f_graphic_trace_saver.h"

#include "graphic/f_graphic_trace.h"
#include "model/color_text.h"
#include "parser/f_parser_utils.h"

std::optional<ordered_json> FGraphicTraceSaver::saveChildToString(ordered_json record,
                                                                  const FGraphicPtr& graphic) const {
    const auto trace = std::dynamic_pointer_cast<FGraphicTrace>(graphic);
    if (!trace) return std::nullopt;
    record["pc"] = ColorText::toGraphicText(trace->getPenColor());
    record["ps"] = trace->basePenSize;
    // The code is one of two, chosen by hasBezierPen() and not copied from a stored pen value.
    record["pt"] = PenTypes::codeOf(trace->hasBezierPen() ? PenType::NORMALPEN : PenType::FOUNTAINPEN_WITHSPEED);
    record["points"] = ParserUtils::penPoint2FloatArray(trace->points);
    return record;
}
