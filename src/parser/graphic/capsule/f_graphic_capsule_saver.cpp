/*
 * Adds a capsule's colour, stroke, corners and fill code to the record that save4Remote began.
 */
#include "parser/graphic/capsule/f_graphic_capsule_saver.h"

#include "graphic/f_graphic_capsule.h"
#include "model/color_text.h"

std::optional<ordered_json> FGraphicCapsuleSaver::saveChildToString(ordered_json record,
                                                                    const FGraphicPtr& graphic) const {
    const auto capsule = std::dynamic_pointer_cast<FGraphicCapsule>(graphic);
    if (!capsule) return std::nullopt;
    const QRectF& r = capsule->rect;
    record["pc"] = ColorText::toGraphicText(capsule->getStrokeColor());
    record["ps"] = capsule->baseStrokeSize;
    // Corners run top-left, top-right, bottom-right, bottom-left. The loader needs four points and
    // rebuilds the rectangle from entries 0 and 2, so this order must keep those two diagonal.
    record["rect"] = ordered_json::array({pointPair(QPointF(r.left(), r.top())), pointPair(QPointF(r.right(), r.top())),
                                          pointPair(QPointF(r.right(), r.bottom())),
                                          pointPair(QPointF(r.left(), r.bottom()))});
    record["pt"] = FShapeTransparentTypes::codeOf(capsule->transparentType);
    return record;
}
