/*
 * Shows a colour as hue, saturation and value and lets the mouse change them. Painting, thumbs and
 * color() all derive from these three fields, which setColor and pick write. A left press decides
 * whether the drag belongs to the wheel or the bar; moves and the release then go to pick under
 * that choice, even outside the part, until the release clears it. Painting and hit testing share
 * wheelRect and valueBarRect, so a change of geometry belongs there.
 */
#include "ui/selectedbar/hue_value_picker.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr int kGap = 12;
constexpr int kBarHeight = 16;
constexpr int kThumbRadius = 7;
}  // namespace

HueValuePicker::HueValuePicker(int width, QWidget* parent) : QWidget(parent) {
    // At width 150 the height is 180: the wheel ends at y 149 and the bar spans 161 to 177.
    setFixedSize(width, width + kGap + kBarHeight + 2);
    setCursor(Qt::CrossCursor);
}

QRectF HueValuePicker::wheelRect() const {
    const double d = width() - 2.0;
    return QRectF(1, 1, d, d);
}

QRectF HueValuePicker::valueBarRect() const {
    const QRectF wheel = wheelRect();
    return QRectF(1, wheel.bottom() + kGap, width() - 2.0, kBarHeight);
}

// Alpha keeps its default, so the result is opaque even after setColor was given a translucent
// colour.
QColor HueValuePicker::color() const { return QColor::fromHsvF(hue, saturation, value); }

void HueValuePicker::setColor(const QColor& c) {
    float h = 0, s = 0, v = 0;
    c.toHsv().getHsvF(&h, &s, &v);
    // A grey has no hue of its own: keep the wheel where it was.
    if (h >= 0) hue = h;
    saturation = s;
    value = v;
    update();
}

std::optional<QColor> HueValuePicker::colorAtWheel(const QPointF& point) const {
    const QRectF wheel = wheelRect();
    const QPointF d = point - wheel.center();
    const double radius = wheel.width() / 2.0;
    const double distance = std::hypot(d.x(), d.y());
    if (distance > radius) return std::nullopt;
    // Hue runs counter-clockwise from the right, as the painted conical gradient does.
    double angle = std::atan2(-d.y(), d.x()) / (2 * std::numbers::pi);
    // atan2 yields -0.5 to 0.5 of a turn, so the lower half is shifted up: straight below the
    // centre, -0.25 becomes hue 0.75.
    if (angle < 0) angle += 1.0;
    return QColor::fromHsvF(std::clamp(angle, 0.0, 1.0), std::clamp(distance / radius, 0.0, 1.0), value);
}

void HueValuePicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF wheel = wheelRect();
    QConicalGradient hues(wheel.center(), 0);
    // Seven stops a sixth of a turn apart; fmod takes the last hue from 1 back to 0, so the sweep
    // ends in the red it began with.
    for (int i = 0; i <= 6; ++i) hues.setColorAt(i / 6.0, QColor::fromHsvF(std::fmod(i / 6.0, 1.0), 1, 1));
    p.setPen(Qt::NoPen);
    p.setBrush(hues);
    p.drawEllipse(wheel);
    QRadialGradient white(wheel.center(), wheel.width() / 2.0);
    white.setColorAt(0, Qt::white);
    // White fades out towards the rim, matching a saturation of distance / radius: 0 in the
    // centre, 1 at the edge.
    white.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(white);
    p.drawEllipse(wheel);
    // Darkened by the value, so the wheel shows what it picks.
    p.setBrush(QColor(0, 0, 0, static_cast<int>(std::lround((1.0 - value) * 255))));
    p.drawEllipse(wheel);

    const QRectF bar = valueBarRect();
    QLinearGradient values(bar.topLeft(), bar.topRight());
    values.setColorAt(0, Qt::black);
    values.setColorAt(1, QColor::fromHsvF(hue, saturation, 1));
    p.setBrush(values);
    p.drawRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);

    // The thumbs show the picked colour.
    const double r = wheel.width() / 2.0 * saturation;
    const double a = hue * 2 * std::numbers::pi;
    // The reverse of the mapping in pick, with y negated because widget coordinates grow
    // downwards: hue 0.25 at full saturation puts the thumb at the top of the wheel.
    const QPointF wheelThumb = wheel.center() + QPointF(r * std::cos(a), -r * std::sin(a));
    const QPointF barThumb(bar.left() + value * bar.width(), bar.center().y());
    for (const QPointF& thumb : {wheelThumb, barThumb}) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(color());
        p.drawEllipse(thumb, kThumbRadius, kThumbRadius);
        p.setPen(QPen(QColor(0, 0, 0, 90), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(thumb, kThumbRadius + 1.5, kThumbRadius + 1.5);
    }
}

void HueValuePicker::pick(const QPointF& point) {
    const QColor before = color();
    if (drag == Drag::wheel) {
        const QRectF wheel = wheelRect();
        QPointF d = point - wheel.center();
        const double radius = wheel.width() / 2.0;
        const double distance = std::hypot(d.x(), d.y());
        // A drag past the rim is pulled back onto it in the same direction: at radius 74 and
        // distance 148, d is halved. The hue keeps following the pointer while the saturation
        // stays at 1.
        if (distance > radius && distance > 0) d *= radius / distance;
        double angle = std::atan2(-d.y(), d.x()) / (2 * std::numbers::pi);
        if (angle < 0) angle += 1.0;
        hue = std::clamp(angle, 0.0, 1.0);
        saturation = std::clamp(std::hypot(d.x(), d.y()) / radius, 0.0, 1.0);
    } else if (drag == Drag::value) {
        const QRectF bar = valueBarRect();
        value = std::clamp((point.x() - bar.left()) / bar.width(), 0.0, 1.0);
    } else {
        // Reached by a move or release that follows no left press on the wheel or bar.
        return;
    }
    update();
    // Moves that clamp to the same colour, as beyond an end of the bar, emit nothing.
    if (color() != before) emit colorChanged(color());
}

void HueValuePicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    // The bar can also be caught 7 pixels above and below, the thumb's radius. The gap of 12 still
    // leaves 5 pixels between both areas.
    if (colorAtWheel(at)) {
        drag = Drag::wheel;
    } else if (valueBarRect().adjusted(0, -kThumbRadius, 0, kThumbRadius).contains(at)) {
        drag = Drag::value;
    } else {
        drag = Drag::none;
    }
    pick(at);
}

void HueValuePicker::mouseMoveEvent(QMouseEvent* event) { pick(event->position()); }

void HueValuePicker::mouseReleaseEvent(QMouseEvent* event) {
    // The release position counts as well, so pick has to run before the drag is cleared.
    pick(event->position());
    drag = Drag::none;
}
