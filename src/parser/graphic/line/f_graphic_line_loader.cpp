#include "parser/graphic/line/f_graphic_line_loader.h"

#include "graphic/f_graphic_line.h"
#include "parser/record_read.h"

FGraphicPtr FGraphicLineLoader::loadChildToGraphic4Remote(const ordered_json& record) const {
    const auto canvas = readCanvasSize(record);
    const auto size = readDecimal(record, "ps");
    const auto color = readColor(record, "pc");
    std::optional<QPointF> start;
    std::optional<QPointF> end;
    if (const auto* v = RecordRead::find(record, "pps"); v && v->is_array() && v->size() >= 2) {
        start = RecordRead::pointPairOf(*v, "pps");
    }
    if (const auto* v = RecordRead::find(record, "ppe"); v && v->is_array() && v->size() >= 2) {
        end = RecordRead::pointPairOf(*v, "ppe");
    }
    auto line = std::make_shared<FGraphicLine>();
    if (canvas) line->setCanvasSize(canvas->first, canvas->second);
    if (size) line->setStrokeSize(*size);
    if (color) line->setStrokeColor(*color);
    if (start) line->points[0] = line->transformedPoints[0] = *start;
    if (end) line->points[1] = line->transformedPoints[1] = *end;
    return line;
}
