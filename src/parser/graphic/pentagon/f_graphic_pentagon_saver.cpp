/*
 * Confirms that the graphic is a pentagon and leaves the keys to withPolygonKeys; a null graphic
 * or another kind gives none.
 */
#include "parser/graphic/pentagon/f_graphic_pentagon_saver.h"

#include "graphic/f_graphic_pentagon.h"

std::optional<ordered_json> FGraphicPentagonSaver::saveChildToString(ordered_json record,
                                                                     const FGraphicPtr& graphic) const {
    const auto shape = std::dynamic_pointer_cast<FGraphicPentagon>(graphic);
    if (!shape) return std::nullopt;
    return withPolygonKeys(std::move(record), *shape);
}
