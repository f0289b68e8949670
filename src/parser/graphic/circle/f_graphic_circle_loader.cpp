/*
 * Builds a circle from its style, centre and radius, all read before the circle is created.
 */
#include "parser/graphic/circle/f_graphic_circle_loader.h"

#include "graphic/f_graphic_circle.h"
#include "parser/graphic/closed_shape_record.h"
#include "parser/record_read.h"

FGraphicPtr FGraphicCircleLoader::loadChildToGraphic4Remote(const ordered_json& record) const {
    const ClosedShapeStyle style = ClosedShapeStyle::read(record, true);
    std::optional<double> cx, cy, cr;
    // The geometry counts only as a whole: with "cr" absent, "cx" and "cy" are not even read and
    // the circle keeps its initial geometry.
    if (RecordRead::has(record, "cx") && RecordRead::has(record, "cy") && RecordRead::has(record, "cr")) {
        cx = readDecimal(record, "cx");
        cy = readDecimal(record, "cy");
        cr = readSize(record, "cr");
    }
    auto circle = std::make_shared<FGraphicCircle>();
    style.applyTo(*circle);
    if (cx && cy && cr) circle->setCircle(*cr, *cx, *cy);
    return circle;
}
