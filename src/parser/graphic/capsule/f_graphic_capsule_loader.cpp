/*
 * Builds a capsule from the closed-shape style and the "rect" corner list, both read before it is
 * created.
 */
#include "parser/graphic/capsule/f_graphic_capsule_loader.h"

#include "graphic/f_graphic_capsule.h"
#include "parser/graphic/closed_shape_record.h"
#include "parser/record_read.h"

FGraphicPtr FGraphicCapsuleLoader::loadChildToGraphic4Remote(const ordered_json& record) const {
    const ClosedShapeStyle style = ClosedShapeStyle::read(record);
    std::vector<QPointF> points;
    if (const auto* v = RecordRead::find(record, "rect")) points = RecordRead::pointListOf(*v, "rect");
    auto capsule = std::make_shared<FGraphicCapsule>();
    style.applyTo(*capsule);
    // Corners 0 and 2 are diagonal: (10,40) and (30,20) normalise to left 10, top 20, width 20,
    // height 20.
    if (points.size() >= 4) capsule->setCapsuleRect(QRectF(points[0], points[2]).normalized());
    return capsule;
}
