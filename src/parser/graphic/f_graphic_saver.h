#pragma once

#include <QColor>
#include <optional>

#include "graphic/f_graphic.h"
#include "platform/json_qstring.h"

class PolygonGraphic;
class SegmentGraphic;

// Writes the graphic record: the keys every graphic has, then the kind's keys.
class FGraphicSaver {
public:
    virtual ~FGraphicSaver() = default;

    // None when the graphic is not of the saver's class.
    [[nodiscard]] std::optional<ordered_json> save4Remote(const FGraphicPtr& graphic) const;
    // Adds the kind's keys to the record; none when the graphic is not of the saver's class.
    [[nodiscard]] virtual std::optional<ordered_json> saveChildToString(ordered_json record,
                                                                        const FGraphicPtr& graphic) const = 0;

protected:
    [[nodiscard]] static ordered_json pointPair(QPointF p) { return ordered_json::array({p.x(), p.y()}); }
    template <typename Points>
    [[nodiscard]] static ordered_json pointPairs(const Points& points) {
        ordered_json out = ordered_json::array();
        for (const QPointF& p : points) out.push_back(pointPair(p));
        return out;
    }
    // The keys of a polygon kind, in the order peers get them: "ps", "pc", the corners as "pp", "pt".
    [[nodiscard]] static ordered_json withPolygonKeys(ordered_json record, const PolygonGraphic& shape);
    // The keys of a segment kind, in the order peers get them: "pc", "ps", the ends "pps" and "ppe",
    // and "pt" holding the kind's type code.
    [[nodiscard]] static ordered_json withSegmentKeys(ordered_json record, const SegmentGraphic& segment,
                                                      const QColor& color, int typeCode);
};
