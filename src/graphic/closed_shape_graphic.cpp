/*
 * Keeps the outline and two fill paints of a closed shape in step and paints a path with them by
 * fill style. The first positive stroke size is the unscaled reference, which prepareToPaint
 * multiplies by the current size ratio again before painting. Colour changes go through
 * setStrokeColor so that the three paints agree.
 */
#include "graphic/closed_shape_graphic.h"

#include <algorithm>

#include "model/color_text.h"
#include "model/f_global_data_manager.h"
#include "parser/f_parser_utils.h"

ClosedShapeGraphic::ClosedShapeGraphic(Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
    strokePaint.style = WbPaint::Style::Stroke;
    strokePaint.strokeCap = cap;
    strokePaint.strokeJoin = join;
    strokePaint.strokeMiterLimit = 4.0;
    strokePaint.isAntiAlias = true;
    strokePaint.strokeWidth = 0;
    fillPaint.style = WbPaint::Style::Fill;
    fillPaint.isAntiAlias = true;
    semiFillPaint.style = WbPaint::Style::Fill;
    semiFillPaint.isAntiAlias = true;
    setStrokeColor(QColor(0, 0, 0));
}

void ClosedShapeGraphic::setStrokeSize(double size) {
    // At ratio 0.5, a first size of 25 gives width 12.5. A later 40 gives width 20 but leaves the
    // base at 25, so the next prepareToPaint returns to 12.5.
    if (!(baseStrokeSize > 0)) baseStrokeSize = size;
    strokePaint.strokeWidth =
        static_cast<float>(std::max(0.0, size * GlobalDataManager::instance().getSizeRadio()));
}

double ClosedShapeGraphic::getStrokeSize() const { return strokePaint.strokeWidth; }

void ClosedShapeGraphic::setStrokeColor(const QColor& color) {
    strokePaint.color = color;
    fillPaint.color = color;
    QColor semi = color;
    semi.setAlpha(127);
    semiFillPaint.color = semi;
}

QColor ClosedShapeGraphic::getStrokeColor() const { return strokePaint.color; }

void ClosedShapeGraphic::setShapeType(int code) { transparentType = FShapeTransparentTypes::fromInt(code); }

QRgb ClosedShapeGraphic::getGraphicColor() const { return strokePaint.color.rgba(); }

void ClosedShapeGraphic::setGraphicColor(QRgb argb) { setStrokeColor(QColor::fromRgba(argb)); }

ordered_json ClosedShapeGraphic::getProps() const {
    ordered_json m = FGraphic::getProps();
    m["color"] = ColorText::toGraphicText(strokePaint.color).toStdString();
    // ordered_json writes keys in insertion order, so the two branches differ only in key order.
    // "fill" tells the outline paint's style, which the constructor sets to Stroke; the fill style
    // goes out as "type".
    if (alphaBeforeFill) {
        m["alpha"] = 255;
        m["fill"] = strokePaint.style == WbPaint::Style::Fill;
    } else {
        m["fill"] = strokePaint.style == WbPaint::Style::Fill;
        m["alpha"] = 255;
    }
    m["type"] = FShapeTransparentTypes::codeOf(transparentType);
    return m;
}

void ClosedShapeGraphic::modify(const ordered_json& props) {
    // Every key is read before any is applied, so a bad value throws and changes nothing.
    const auto newIndex = readIndexProp(props);
    // Props that are no object change nothing, and below a key of the wrong JSON type is skipped
    // as if absent.
    if (!props.is_object()) return;
    std::optional<QColor> color;
    if (auto it = props.find("color"); it != props.end() && it->is_string()) {
        color = ParserUtils::hexStringToColor(it->get<QString>());
    }
    std::optional<FShapeTransparentType> type;
    if (auto it = props.find("type"); it != props.end() && it->is_number_integer()) {
        type = FShapeTransparentTypes::fromInt(it->get<long long>());
    }
    if (newIndex) index = *newIndex;
    if (color) setStrokeColor(*color);
    if (type) transparentType = *type;
}

// With no positive size given yet, the base is still -1 and the width comes out as 0.
void ClosedShapeGraphic::prepareToPaint() { setStrokeSize(baseStrokeSize); }

void ClosedShapeGraphic::paintShape(QPainter& canvas, const QPainterPath& shape) const {
    switch (transparentType) {
        case FShapeTransparentType::solid:
            fillPaint.drawPath(canvas, shape);
            break;
        case FShapeTransparentType::semiTransparent:
            // The fill goes first so that the outline lies over its edge; the solid style draws no
            // outline, so stroke width does not affect it.
            semiFillPaint.drawPath(canvas, shape);
            strokePaint.drawPath(canvas, shape);
            break;
        case FShapeTransparentType::fullyTransparent:
            strokePaint.drawPath(canvas, shape);
            break;
    }
}

void ClosedShapeGraphic::copyStyleInto(ClosedShapeGraphic& target) const {
    target.setStrokeColor(getStrokeColor());
    // Passes the unscaled base, since setStrokeSize applies the ratio itself: at ratio 0.5 a base
    // of 25 gives 12.5, while passing the scaled width would give 6.25.
    target.setStrokeSize(baseStrokeSize);
    target.setCanvasSize(curWidth, curHeight);
}
