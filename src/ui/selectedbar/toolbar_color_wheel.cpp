/*
 * Limits how often colours from the picker reach the owner's callback. Each colorChanged enters
 * _notifyColorChange, which stores the colour in undelivered and either calls deliver at once or
 * arms the single-shot timer to do so later. deliver empties undelivered and restarts the clock
 * that the next change is measured against.
 */
#include "ui/selectedbar/toolbar_color_wheel.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/selectedbar/hue_value_picker.h"

ToolbarColorWheel::ToolbarColorWheel(std::function<void(const QColor&)> onChanged, std::optional<QColor> color,
                                     QWidget* parent)
    : QFrame(parent), onColorChanged(std::move(onChanged)), inputColor(color),
      _currentColor(color.value_or(QColor(Qt::white))) {
    setObjectName(QStringLiteral("ToolbarColorWheel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    picker_ = new HueValuePicker(kPickerWidth, this);
    picker_->setColor(_currentColor);
    column->addWidget(picker_);
    column->setSizeConstraint(QLayout::SetFixedSize);
    connect(picker_, &HueValuePicker::colorChanged, this, &ToolbarColorWheel::_notifyColorChange);
    trailing.setSingleShot(true);
    connect(&trailing, &QTimer::timeout, this, &ToolbarColorWheel::deliver);
}

void ToolbarColorWheel::setInputColor(std::optional<QColor> color) {
    // Compares with the last input, not the colour picked since, so repeating the same input does
    // not undo a drag.
    if (color == inputColor) return;
    inputColor = color;
    _currentColor = color.value_or(QColor(Qt::white));
    picker_->setColor(_currentColor);
}

void ToolbarColorWheel::_notifyColorChange(const QColor& color) {
    _currentColor = color;
    update();
    if (!onColorChanged) return;
    // Replaces a colour still waiting, so the timer delivers the newest one.
    undelivered = color;
    // Each preview recolours and re-records the page: a drag must not run one per mouse move.
    if (!sinceDelivery.isValid() || sinceDelivery.elapsed() >= kMinPreviewIntervalMs) {
        trailing.stop();
        deliver();
    } else if (!trailing.isActive()) {
        // After 10 ms the timer gets the remaining 23. A running timer is left alone, as
        // restarting it on each move would keep postponing the delivery.
        trailing.start(static_cast<int>(kMinPreviewIntervalMs - sinceDelivery.elapsed()));
    }
}

void ToolbarColorWheel::deliver() {
    if (!undelivered || !onColorChanged) return;
    const QColor color = *undelivered;
    // Cleared before the callback, so a nested call does not deliver this colour twice.
    undelivered.reset();
    sinceDelivery.restart();
    onColorChanged(color);
}

void ToolbarColorWheel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}
