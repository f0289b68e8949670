/*
 * Reads the style keys shared by closed shapes into optionals, then copies those present onto a
 * shape. Shape loaders call read first, read their geometry next, and call applyTo last on the new
 * graphic.
 */
#include "parser/graphic/closed_shape_record.h"

#include "graphic/f_shape_transparent_type.h"
#include "parser/graphic/f_graphic_loader.h"
#include "parser/record_error.h"
#include "parser/record_read.h"

namespace {
// Gives the style reader the loader base's shared readers.
struct Readers : FGraphicLoader {
    using FGraphicLoader::readCanvasSize;
    using FGraphicLoader::readColor;
    using FGraphicLoader::readSize;
    using FGraphicLoader::readInt;
    // Only the inherited static readers are used through this struct, so this override has nothing
    // to build.
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json&) const override { return nullptr; }
};
}  // namespace

ClosedShapeStyle ClosedShapeStyle::read(const ordered_json& record, bool colorMustBeText) {
    ClosedShapeStyle s;
    s.canvas = Readers::readCanvasSize(record);
    s.strokeSize = Readers::readSize(record, "ps");
    if (colorMustBeText) {
        if (const auto* c = RecordRead::find(record, "pc")) {
            (void)RecordRead::textOf(*c, "pc");  // refuses a colour that is not text
            s.color = RecordRead::colorOf(*c, "pc");
        }
    } else {
        s.color = Readers::readColor(record, "pc");
    }
    s.fill = Readers::readInt(record, "pt");
    // Codes 0, 1 and 2 pass and an absent "pt" is accepted; 3 or -1 raises before a shape is
    // touched.
    if (s.fill && (*s.fill < 0 || *s.fill > 2)) {
        throw RecordError("Unknown TransparencyType value: " + std::to_string(*s.fill));
    }
    return s;
}

// A key missing from the record leaves the shape's own value in place.
void ClosedShapeStyle::applyTo(ClosedShapeGraphic& shape) const {
    if (canvas) shape.setCanvasSize(canvas->first, canvas->second);
    if (strokeSize) shape.setStrokeSize(*strokeSize);
    if (color) shape.setStrokeColor(*color);
    if (fill) shape.setShapeType(*fill);
}
