/*
 * Builds a line from a segment record, style first, then whichever ends were read.
 */
#include "parser/graphic/line/f_graphic_line_loader.h"

#include "graphic/f_graphic_line.h"

FGraphicPtr FGraphicLineLoader::loadChildToGraphic4Remote(const ordered_json& record) const {
    SegmentRecord r = readStyle(record);
    readEnds(record, r);
    auto line = std::make_shared<FGraphicLine>();
    r.applyStyleTo(*line);
    // Both arrays get the same point, so they agree from the start.
    if (r.start) line->points[0] = line->transformedPoints[0] = *r.start;
    if (r.end) line->points[1] = line->transformedPoints[1] = *r.end;
    return line;
}
