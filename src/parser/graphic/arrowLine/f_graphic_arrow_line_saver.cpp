/*
 * Completes the record begun by FGraphicSaver::save4Remote with the shared segment keys and the
 * head code "plt", which the arrow loader reads back.
 */
#include "parser/graphic/arrowLine/f_graphic_arrow_line_saver.h"

#include "graphic/f_graphic_arrow_line.h"
#include "graphic/f_graphic_type.h"

std::optional<ordered_json> FGraphicArrowLineSaver::saveChildToString(ordered_json record,
                                                                      const FGraphicPtr& graphic) const {
    const auto arrow = std::dynamic_pointer_cast<FGraphicArrowLine>(graphic);
    // Another kind of graphic, or null, gives no record.
    if (!arrow) return std::nullopt;
    record = withSegmentKeys(std::move(record), *arrow, arrow->getStrokeColor(), FGraphicType::typeArrowLine);
    record["plt"] = LineTypes::codeOf(arrow->lineType);
    return record;
}
