#pragma once

#include <QColor>
#include <optional>

#include "graphic/closed_shape_graphic.h"
#include "platform/json_qstring.h"

// The style keys every closed shape's record has ("ps", "pc", "pt"), read first and applied
// after all geometry was read, so a bad record leaves nothing half made.
struct ClosedShapeStyle {
    std::optional<std::pair<int, int>> canvas;
    std::optional<double> strokeSize;
    std::optional<QColor> color;
    std::optional<int> fill;

    // `colorMustBeText`: the circle reads "pc" only as text.
    [[nodiscard]] static ClosedShapeStyle read(const ordered_json& record, bool colorMustBeText = false);
    void applyTo(ClosedShapeGraphic& shape) const;
};
