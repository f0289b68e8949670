/*
 * Writes the record keys common to graphics, then passes the record to the kind's
 * saveChildToString, which adds its own and returns the result. The two static helpers serve those
 * kinds, adding the polygon or segment keys to a record they take by value and give back.
 */
#include "parser/graphic/f_graphic_saver.h"

#include "graphic/polygon_graphic.h"
#include "graphic/segment_graphic.h"
#include "model/color_text.h"
#include "parser/f_parser_utils.h"

std::optional<ordered_json> FGraphicSaver::save4Remote(const FGraphicPtr& graphic) const {
    if (!graphic) return std::nullopt;
    ordered_json record = ordered_json::object();
    record["id"] = graphic->gid;
    // Without a matrix the key is written as null; the loader applies "transform" only when it is
    // an array.
    record["transform"] = graphic->transformMatrix
                              ? ordered_json(ParserUtils::matrixToFloatArray(*graphic->transformMatrix))
                              : ordered_json(nullptr);
    record["type"] = graphic->getType();
    // Despite the key's name, 1 means visible and 0 hidden, and the loader reads it the same way.
    record["delete"] = graphic->visible ? 1 : 0;
    record["props"] = graphic->getProps();
    record["nl_p_x"] = graphic->nameLabelStartPoint.x();
    record["nl_p_y"] = graphic->nameLabelStartPoint.y();
    record["curWidth"] = graphic->curWidth;
    record["curHeight"] = graphic->curHeight;
    return saveChildToString(std::move(record), graphic);
}

ordered_json FGraphicSaver::withPolygonKeys(ordered_json record, const PolygonGraphic& shape) {
    record["ps"] = shape.baseStrokeSize;
    record["pc"] = ColorText::toGraphicText(shape.getStrokeColor());
    record["pp"] = pointPairs(shape.points);
    record["pt"] = FShapeTransparentTypes::codeOf(shape.transparentType);
    return record;
}

// Here "pt" carries the caller's type code, whereas for polygons it is the fill code. The segment
// must already have both its points, start at 0 and end at 1.
ordered_json FGraphicSaver::withSegmentKeys(ordered_json record, const SegmentGraphic& segment,
                                            const QColor& color, int typeCode) {
    record["pc"] = ColorText::toGraphicText(color);
    record["ps"] = segment.baseStrokeSize;
    record["pps"] = pointPair(segment.points[0]);
    record["ppe"] = pointPair(segment.points[1]);
    record["pt"] = typeCode;
    return record;
}
