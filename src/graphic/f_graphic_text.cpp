/*
 * Lays out, paints, measures and hit-tests one block of text whose position and font size are
 * stored relative to the canvas. Layout is the costly step, so extent() keeps one result that the
 * bounds, prepareToPaint and onDraw share until the text or pixel size changes. Bounds come from x
 * and y through the matrix, while the hit tests use the transformed position and the size stored
 * by prepareToPaint. After x, y or the matrix changes, transformEnd must run before the hit tests
 * see it.
 */
#include "graphic/f_graphic_text.h"

#include <cmath>
#include <optional>
#include <vector>

#include "model/color_text.h"
#include "model/math_utils.h"
#include "model/utils.h"
#include "parser/f_parser_utils.h"
#include "platform/wb_matrix.h"
#include "platform/wb_text_layout.h"

namespace {

// An absent key, a non-number and an unusable value all give nullopt, on which modify leaves the
// field as it was.
std::optional<double> numberProp(const ordered_json& props, const char* key) {
    const auto it = props.find(key);
    if (it == props.end() || !it->is_number()) return std::nullopt;
    // Relative units: a value whose pixels would not be finite is refused like a non-number.
    const double v = it->get<double>();
    if (!Utils::isUsableRelative(v)) return std::nullopt;
    return v;
}

}  // namespace

const QStringList& FGraphicText::fontFamilies() {
    static const QStringList families = {QStringLiteral("Arial"), QString::fromUtf8("微软雅黑")};
    return families;
}

// Sets the transformed pair too, so hit tests follow at once; a matrix already set counts again
// only after transformEnd.
void FGraphicText::setPosition(double x_, double y_) {
    x = x_;
    y = y_;
    transformedX = x_;
    transformedY = y_;
}

// With H = 600, a fontSize of 0.05 gives 30 pixels, and the default 14 is capped at 1.0 and gives
// 600.
double FGraphicText::pixelFontSize() const {
    const double h = canvasSize().height();
    if (!std::isfinite(fontSize) || fontSize <= 0.0 || h <= 0.0) return 0.0;
    return std::min(fontSize, kMaxFontSizeFraction) * h;
}

// Also fills the cached layout, which lets onDraw paint without laying the text out again.
void FGraphicText::prepareToPaint() {
    const QSizeF size = extent().size;
    textWidth = size.width();
    textHeight = size.height();
}

void FGraphicText::onDraw(QPainter& canvas) {
    if (!visible) return;
    const QPointF topLeft = toPixel(QPointF(x, y));
    const QColor paint = QColor::fromRgba(color);
    const double size = pixelFontSize();
    if (extentFits(size)) {
        extent_.layout->paint(canvas, topLeft, paint);
        return;
    }
    // Painted without prepareToPaint since the text or size changed: laid out for this paint only,
    // as a painting thread must not write the graphic.
    WbTextLayout(text, size, fontFamilies(), 1.0).paint(canvas, topLeft, paint);
}

void FGraphicText::snapShot(QPainter& canvas) { draw(canvas); }

// Exact comparison of doubles works here because both sizes come from pixelFontSize, so equal
// inputs give equal values.
bool FGraphicText::extentFits(double pixelSize) const {
    return extent_.layout && extent_.pixelSize == pixelSize && extent_.text == text;
}

// The reference is to the cached member, so a later call after a text or size change overwrites
// what it refers to.
const FGraphicText::Extent& FGraphicText::extent() const {
    const double size = pixelFontSize();
    if (!extentFits(size)) {
        auto l = std::make_shared<const WbTextLayout>(text, size, fontFamilies(), 1.0);
        const QSizeF measured = l->size();
        std::optional<QRectF> ink = l->inkBounds();
        extent_ = Extent{text, size, std::move(l), measured, ink};
    }
    return extent_;
}

DirtyRect FGraphicText::getBound() const {
    const Extent& e = extent();
    const QPointF topLeft = toPixel(QPointF(x, y));
    const QRectF box(topLeft, e.size);
    // The measured box is what the hit tests and the peers know; the glyphs reach past it (accents
    // above a line box shorter than the font, descenders below it, overhangs), and antialiasing
    // adds a device pixel around them.
    const auto mapped = [&](const QRectF& r) {
        return DirtyRect::fromRect(transformMatrix ? WbMatrix::mapRect(*transformMatrix, r) : r);
    };
    const DirtyRect b = mapped(box);
    // The ink box is grown after mapping, so a matrix that scales down cannot shrink the one-pixel
    // margin.
    return e.ink ? b.united(mapped(e.ink->translated(topLeft)).grown(1.0)) : b;
}

// Starts from x and y each time and never changes them, so repeated calls do not add the transform
// up. Without a canvas size the last transformed position stays.
void FGraphicText::transformEnd() {
    if (!transformMatrix) {
        transformedX = x;
        transformedY = y;
        return;
    }
    if (!hasCanvasSize()) return;
    const QPointF mapped = WbMatrix::mapPoint(*transformMatrix, toPixel(QPointF(x, y)));
    const QPointF rel = toRelative(mapped);
    transformedX = rel.x();
    transformedY = rel.y();
}

// Until prepareToPaint has run, width and height are 0 and the four corners coincide.
std::array<QPointF, 4> FGraphicText::hitBox() const {
    const QPointF p1 = toPixel(QPointF(transformedX, transformedY));
    return {p1, p1 + QPointF(textWidth, 0.0), p1 + QPointF(textWidth, textHeight),
            p1 + QPointF(0.0, textHeight)};
}

// Only the two ends are tested, not the line between them.
bool FGraphicText::intersect(QPointF a, QPointF b) const {
    const auto box = hitBox();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(box[0]);
    for (int i = 1; i < 4; ++i) path.lineTo(box[i]);
    path.closeSubpath();
    return path.contains(a) || path.contains(b);
}

bool FGraphicText::intersectPath(const QPainterPath& lasso) const {
    for (const QPointF& p : hitBox()) {
        if (lasso.contains(p)) return true;
    }
    return false;
}

// Three tests, as none covers every overlap. A box spanning x 0 to 100, y 12 to 18 and a region
// spanning x 10 to 20, y 0 to 30 hold none of each other's corners; only the edge test finds them.
bool FGraphicText::intersectRegion(const QRectF& r) const {
    const auto box = hitBox();
    for (const QPointF& p : box) {
        if (r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom()) return true;
    }
    const std::vector<QPointF> polygon(box.begin(), box.end());
    const std::array<QPointF, 4> corners = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    for (const QPointF& c : corners) {
        if (MathUtils::rayCastingAlgorithm(c, polygon)) return true;
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (MathUtils::doLinesIntersect(box[i], box[(i + 1) % 4], corners[j], corners[(j + 1) % 4]))
                return true;
        }
    }
    return false;
}

FGraphicPtr FGraphicText::clone() const {
    auto copy = std::make_shared<FGraphicText>();
    copyBaseTo(*copy);
    // Fields are copied directly first, so a number that modify refuses still reaches the copy.
    copy->text = text;
    copy->fontSize = fontSize;
    copy->color = color;
    copy->x = x;
    copy->y = y;
    copy->textWidth = textWidth;
    copy->textHeight = textHeight;
    // Through the property map: the colour comes back as colour text, at full opacity.
    copy->modify(getProps());
    copy->transformEnd();
    return copy;
}

ordered_json FGraphicText::getProps() const {
    ordered_json props = FGraphic::getProps();
    props["text"] = text;
    props["fontSize"] = fontSize;
    props["color"] = ColorText::toGraphicText(QColor::fromRgba(color));
    props["x"] = x;
    props["y"] = y;
    return props;
}

// The transformed position is not updated here; clone calls transformEnd afterwards for that.
void FGraphicText::modify(const ordered_json& props) {
    const auto newIndex = readIndexProp(props);
    if (!props.is_object()) return;
    std::optional<QString> newText;
    if (const auto it = props.find("text"); it != props.end() && it->is_string())
        newText = it->get<QString>();
    std::optional<QRgb> newColor;
    if (const auto it = props.find("color"); it != props.end()) {
        if (it->is_string()) {
            newColor = ParserUtils::hexStringToColor(it->get<QString>()).rgba();
        } else if (it->is_number_integer()) {
            // The mask keeps the low 32 bits, so a signed value works too: -16776961 becomes
            // 0xFF0000FF, opaque blue.
            newColor = static_cast<QRgb>(it->get<std::int64_t>() & 0xFFFFFFFF);
        }
    }
    const auto newSize = numberProp(props, "fontSize");
    const auto newX = numberProp(props, "x");
    const auto newY = numberProp(props, "y");
    if (newIndex) index = *newIndex;
    if (newText) text = *newText;
    if (newSize) fontSize = *newSize;
    if (newColor) color = *newColor;
    if (newX) x = *newX;
    if (newY) y = *newY;
}
