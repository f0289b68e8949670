/*
 * Builds an arrow line from a record in two stages. Style, head code and ends are first read into
 * locals, where a bad value raises; only then is the arrow created and filled.
 */
#include "parser/graphic/arrowLine/f_graphic_arrow_line_loader.h"

#include "graphic/f_graphic_arrow_line.h"
#include "parser/record_error.h"
#include "parser/record_read.h"

FGraphicPtr FGraphicArrowLineLoader::loadChildToGraphic4Remote(const ordered_json& record) const {
    SegmentRecord r = readStyle(record);
    std::optional<LineType> heads;
    if (const auto* v = RecordRead::find(record, "plt")) {
        // The text form must be an integer: 3 and "3" are read, 3.0 is not.
        bool ok = false;
        const long long code = RecordRead::textForm(*v).toLongLong(&ok);
        if (!ok) throw RecordError("\"plt\" is not an integer: " + v->dump());
        heads = LineTypes::fromInt(code);
    }
    readEnds(record, r);
    auto arrow = std::make_shared<FGraphicArrowLine>();
    r.applyStyleTo(*arrow);
    // Without "plt" the arrow keeps the line type it was constructed with.
    if (heads) arrow->lineType = *heads;
    if (r.start) arrow->setPathPoint(0, *r.start);
    if (r.end) arrow->setPathPoint(1, *r.end);
    return arrow;
}
