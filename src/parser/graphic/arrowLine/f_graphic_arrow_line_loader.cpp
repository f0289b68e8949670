#include "parser/graphic/arrowLine/f_graphic_arrow_line_loader.h"

#include "graphic/f_graphic_arrow_line.h"
#include "parser/record_error.h"
#include "parser/record_read.h"

FGraphicPtr FGraphicArrowLineLoader::loadChildToGraphic4Remote(const ordered_json& record) const {
    const auto canvas = readCanvasSize(record);
    const auto size = readDecimal(record, "ps");
    const auto color = readColor(record, "pc");
    std::optional<LineType> heads;
    if (const auto* v = RecordRead::find(record, "plt")) {
        // The text form must be an integer: 3 and "3" are read, 3.0 is not.
        bool ok = false;
        const long long code = RecordRead::textForm(*v).toLongLong(&ok);
        if (!ok) throw RecordError("\"plt\" is not an integer: " + v->dump());
        heads = LineTypes::fromInt(code);
    }
    std::optional<QPointF> start;
    std::optional<QPointF> end;
    if (const auto* v = RecordRead::find(record, "pps"); v && v->is_array() && v->size() >= 2) {
        start = RecordRead::pointPairOf(*v, "pps");
    }
    if (const auto* v = RecordRead::find(record, "ppe"); v && v->is_array() && v->size() >= 2) {
        end = RecordRead::pointPairOf(*v, "ppe");
    }
    auto arrow = std::make_shared<FGraphicArrowLine>();
    if (canvas) arrow->setCanvasSize(canvas->first, canvas->second);
    if (size) arrow->setStrokeSize(*size);
    if (color) arrow->setStrokeColor(*color);
    if (heads) arrow->lineType = *heads;
    if (start) arrow->setPathPoint(0, *start);
    if (end) arrow->setPathPoint(1, *end);
    return arrow;
}
