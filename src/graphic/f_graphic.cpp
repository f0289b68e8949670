/*
 * Paints a graphic through its transform and keeps its matrices, visibility and coordinate
 * conversions consistent. draw calls prepareToPaint and then drawPrepared, which wraps the class's
 * onDraw in transformMatrix. transform changes the absolute matrix and derives the relative one
 * from it, while updateTransformMatrix goes the other way after a canvas change. The conversions
 * and both derivations read canvasSize(), so they follow the global data manager as well as
 * curWidth and curHeight. The history functions set their own part of the state and let
 * refreshVisible combine the parts.
 */
#include "graphic/f_graphic.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "model/math_utils.h"
#include "model/utils.h"
#include "platform/wb_log.h"
#include "platform/wb_matrix.h"

FGraphic::FGraphic() = default;

FGraphic::~FGraphic() = default;

void FGraphic::draw(QPainter& canvas) {
    if (!visible) {
        return;
    }
    // Runs after the visibility test, so a hidden graphic does not spend time building paths.
    prepareToPaint();
    drawPrepared(canvas);
}

void FGraphic::drawPrepared(QPainter& canvas) {
    if (!visible) return;
    if (!transformMatrix) {
        onDraw(canvas);
        return;
    }
    canvas.save();
    // The true argument combines the matrix with the painter's current transform, so an outer zoom
    // or offset still applies. save and restore keep it from leaking into the next graphic.
    canvas.setTransform(WbMatrix::toQTransform(*transformMatrix), true);
    onDraw(canvas);
    canvas.restore();
}

void FGraphic::setCreationApplied(bool applied) {
    // Only one of two conditions: passing true does not show the graphic while a hider key is
    // still held.
    creationApplied = applied;
    refreshVisible();
}

void FGraphic::hideBy(std::uint64_t hiderKey) {
    // The list exists only while some action hides the graphic. hideBy(7) called twice stores a
    // single 7, so one unhideBy(7) releases it.
    if (!hiders) hiders = std::make_unique<std::vector<std::uint64_t>>();
    if (!isHiddenBy(hiderKey)) hiders->push_back(hiderKey);
    refreshVisible();
}

void FGraphic::unhideBy(std::uint64_t hiderKey) {
    if (hiders) {
        // With keys 7 and 9 held, removing 7 leaves 9 and the graphic stays hidden. A key that was
        // not held removes nothing.
        std::erase(*hiders, hiderKey);
        if (hiders->empty()) hiders.reset();
    }
    refreshVisible();
}

bool FGraphic::isHiddenBy(std::uint64_t hiderKey) const {
    return hiders && std::find(hiders->begin(), hiders->end(), hiderKey) != hiders->end();
}

void FGraphic::snapShot(QPainter& canvas) { draw(canvas); }

FGraphicPtr FGraphic::clone() const { return nullptr; }

ordered_json FGraphic::getProps() const {
    ordered_json props = ordered_json::object();
    props["index"] = index;
    return props;
}

std::optional<int> FGraphic::readIndexProp(const ordered_json& props) {
    if (!props.is_object()) {
        return std::nullopt;
    }
    const auto it = props.find("index");
    if (it == props.end()) {
        return std::nullopt;
    }
    // The JSON type is tested, not the numeric value: 2 passes, while 2.0 and null throw. An
    // absent key is no error and yields no value.
    if (!it->is_number_integer()) {
        throw std::invalid_argument("\"index\" is not an integer: " + Utils::describeValue(*it));
    }
    return Utils::_convertNumber<int>(*it);
}

void FGraphic::modify(const ordered_json& props) {
    if (const auto newIndex = readIndexProp(props)) {
        index = *newIndex;
    }
}

void FGraphic::transform(const glm::dmat4& m) {
    if (!transformMatrix) {
        transformMatrix = glm::dmat4(1.0);
    }
    // m goes on the left, so it acts after the transforms gathered so far. A move by 10 followed
    // by a scale of 2 takes x = 5 to 2 x (5 + 10) = 30.
    transformMatrix = m * *transformMatrix;
    const QSizeF size = canvasSize();
    relativeMatrix = MathUtils::absoluteToRelativeMatrix(*transformMatrix, size.width(), size.height());
}

bool FGraphic::intersect(QPointF, QPointF) const { return false; }

bool FGraphic::intersectPath(const QPainterPath&) const { return false; }

void FGraphic::setTransformMatrix(const std::optional<glm::dmat4>& matrix) {
    // No value is stored as the identity, so this setter cannot leave the matrix empty. The other
    // matrix is not recomputed here; a caller has to set both to keep them in step.
    transformMatrix = matrix.value_or(glm::dmat4(1.0));
}

void FGraphic::setRelativeMatrix(const std::optional<glm::dmat4>& matrix) {
    relativeMatrix = matrix.value_or(glm::dmat4(1.0));
}

void FGraphic::updateTransformMatrix() {
    if (!relativeMatrix) {
        relativeMatrix = glm::dmat4(1.0);
    }
    if (!hasCanvasSize()) {
        // A zero canvas would collapse the translation; keep the last good absolute matrix.
        if (!transformMatrix) {
            transformMatrix = glm::dmat4(1.0);
        }
        return;
    }
    const QSizeF size = canvasSize();
    transformMatrix = MathUtils::relativeToAbsoluteMatrix(*relativeMatrix, size.width(), size.height());
}

// Both sizes are ignored here. An override of prepareToPaint that builds paths reads canvasSize()
// itself, so the new size has to be in effect before this call.
void FGraphic::fitToCanvas(QSizeF, QSizeF) { prepareToPaint(); }

void FGraphic::setCanvasSize(int width, int height) {
    curWidth = width;
    curHeight = height;
}

void FGraphic::setNameLabelStartPointF(double x, double y) { nameLabelStartPoint = QPointF(x, y); }

QString FGraphic::generateCloneGraphicId() {
    QString out;
    for (int i = 0; i < 3; ++i) {
        out += QString::number(WbRandom::shared().nextInt(25) + 65);
    }
    return out;
}

QString FGraphic::makeCloneGid() const {
    // Built in place: a copy of a whole page makes thousands.
    const QString id = generateCloneGraphicId();
    const QString time = QString::number(Utils::getCurrentTS() % 100);
    QString out;
    // The 4 counts the three characters of "_c_" and the later underscore. Gid "a", numbers 65,
    // 70, 89 and a time ending in 07 give "a_c_657089_7": the time part has no leading zero.
    out.reserve(gid.size() + 4 + id.size() + time.size());
    out += gid;
    out += QLatin1String("_c_");
    out += id;
    out += QLatin1Char('_');
    out += time;
    return out;
}

// A scale of 2 on x and 3 on y has column lengths 2 and 3, so a radius of 10 becomes 30. A pure
// rotation has both lengths 1 and leaves the radius as it is.
double FGraphic::mapRadius(const glm::dmat4& m, double r) {
    // Column 0 of the 2 x 2 part is (m00, m10), column 1 (m01, m11) in row/column terms.
    const double a = std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]);
    const double b = std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1]);
    return r * std::max(a, b);
}

void FGraphic::debugMatrix(const glm::dmat4& m) {
    for (int row = 0; row < 4; ++row) {
        // glm indexes the column first, so holding the second index fixed prints one row as it is
        // written on paper.
        WbLog::log(QString::number(m[0][row]) + QStringLiteral(" ") + QString::number(m[1][row]) +
                   QStringLiteral(" ") + QString::number(m[2][row]) + QStringLiteral(" ") +
                   QString::number(m[3][row]));
    }
}

QSizeF FGraphic::canvasSize() const {
    return GlobalDataManager::instance().canvasSizeFor(curWidth, curHeight);
}

bool FGraphic::hasCanvasSize() const {
    const QSizeF s = canvasSize();
    return s.width() > 0 && s.height() > 0;
}

QPointF FGraphic::toPixel(QPointF relative) const {
    const QSizeF s = canvasSize();
    return {relative.x() * s.width(), relative.y() * s.height()};
}

QPointF FGraphic::toRelative(QPointF pixel) const {
    const QSizeF s = canvasSize();
    // Each axis is guarded by itself: on an 800 x 0 canvas, pixel (400, 50) becomes (0.5, 0) and
    // no division by zero takes place.
    return {s.width() > 0 ? pixel.x() / s.width() : 0.0, s.height() > 0 ? pixel.y() / s.height() : 0.0};
}

double FGraphic::toPixelX(double relativeX) const { return relativeX * canvasSize().width(); }

double FGraphic::toPixelY(double relativeY) const { return relativeY * canvasSize().height(); }

double FGraphic::toRelativeX(double pixelX) const {
    const double w = canvasSize().width();
    return w > 0 ? pixelX / w : 0.0;
}

double FGraphic::toRelativeY(double pixelY) const {
    const double h = canvasSize().height();
    return h > 0 ? pixelY / h : 0.0;
}

double FGraphic::sizeRadio() { return GlobalDataManager::instance().getSizeRadio(); }

void FGraphic::copyBaseTo(FGraphic& copy) const {
    // The copy gets its own gid. index, kind, userInfo and the hiders are not carried over, so a
    // copy of a hidden graphic does not inherit what hides it.
    copy.gid = makeCloneGid();
    copy.curWidth = curWidth;
    copy.curHeight = curHeight;
    copy.transformMatrix = transformMatrix;
    copy.relativeMatrix = relativeMatrix;
}
