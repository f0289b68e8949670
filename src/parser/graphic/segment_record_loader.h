#pragma once

#include <QColor>
#include <QPointF>
#include <optional>
#include <utility>

#include "parser/graphic/f_graphic_loader.h"

// What the line and the arrow-line records share: the style keys ("curWidth"/"curHeight", "ps",
// "pc") and the two end points ("pps", "ppe"). A kind reads its own keys between the two, so a
// record with several bad keys reports the same one first as before.
class SegmentRecordLoader : public FGraphicLoader {
protected:
    struct SegmentRecord {
        std::optional<std::pair<int, int>> canvas;
        std::optional<double> strokeSize;
        std::optional<QColor> color;
        std::optional<QPointF> start;
        std::optional<QPointF> end;

        template <class Segment>
        void applyStyleTo(Segment& segment) const {
            if (canvas) segment.setCanvasSize(canvas->first, canvas->second);
            if (strokeSize) segment.setStrokeSize(*strokeSize);
            if (color) segment.setStrokeColor(*color);
        }
    };

    [[nodiscard]] static SegmentRecord readStyle(const ordered_json& record);
    // Each end point is read when its key holds a list of at least two values.
    static void readEnds(const ordered_json& record, SegmentRecord& into);
};
