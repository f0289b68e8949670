/*
 * Checks that the graphic is a line, then lets withSegmentKeys write the keys with the line's type
 * code.
 */
#include "parser/graphic/line/f_graphic_line_saver.h"

#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_type.h"

std::optional<ordered_json> FGraphicLineSaver::saveChildToString(ordered_json record,
                                                                 const FGraphicPtr& graphic) const {
    const auto line = std::dynamic_pointer_cast<FGraphicLine>(graphic);
    // A null graphic fails the cast too.
    if (!line) return std::nullopt;
    return withSegmentKeys(std::move(record), *line, line->getStrokeColor(), FGraphicType::typeLine);
}
