/*
 * Paints one round colour cell and turns mouse input into a hover halo and a tap. Enter and leave
 * events go through setHovered, which drives a single animation; each value it reports is stored
 * in halo and triggers a repaint, where halo sets the strength of the shading. The inputs are
 * fixed at construction, so another colour or selection state needs a new item.
 */
#include "ui/selectedbar/_color_item.h"

#include <QConicalGradient>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

_ColorItem::_ColorItem(Inputs inputs, QWidget* parent) : QWidget(parent), in(std::move(inputs)) {
    // Gives 30 + 2 * 5 = 40 pixels a side. The halo and the outer edge of the ring both reach 4
    // pixels beyond the cell, so they fit.
    setFixedSize(kCell + 2 * kMargin, kCell + 2 * kMargin);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    haloAnimation = new QVariantAnimation(this);
    haloAnimation->setDuration(180);
    connect(haloAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        halo = v.toDouble();
        update();
    });
}

QRectF _ColorItem::cellRect() const { return QRectF(kMargin, kMargin, kCell, kCell); }

void _ColorItem::setHovered(bool value) {
    if (hovered_ == value) return;
    hovered_ = value;
    haloAnimation->stop();
    // Starts from the current halo, so a reversal midway does not jump: leaving at 0.4 fades from
    // 0.4 to 0.
    haloAnimation->setStartValue(halo);
    haloAnimation->setEndValue(value ? 1.0 : 0.0);
    haloAnimation->start();
    update();
}

void _ColorItem::enterEvent(QEnterEvent*) { setHovered(true); }

void _ColorItem::leaveEvent(QEvent*) { setHovered(false); }

void _ColorItem::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the pressed widget even when the pointer has left it, so dragging
    // away cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && in.onTap) in.onTap();
}

void _ColorItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cell = cellRect();
    if (halo > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, static_cast<int>(20 * halo)));
        p.drawEllipse(cell.adjusted(-4, -4, 4, 4));
    }
    const QRectF swatch = cell.adjusted(3, 3, -3, -3);
    if (in.isCustom) {
        QConicalGradient sweep(swatch.center(), 0);
        const QColor stops[] = {QColor(0xFF0000), QColor(0xFF7F00), QColor(0xFFFF00), QColor(0x00FF00),
                                QColor(0x0000FF), QColor(0x4B0082), QColor(0x8B00FF)};
        for (int i = 0; i < 7; ++i) sweep.setColorAt(i / 7.0, stops[i]);
        // Red is repeated at 1 after the stops at 0 to 6/7, so the sweep closes without a seam.
        sweep.setColorAt(1.0, QColor(0xFF0000));
        p.setPen(Qt::NoPen);
        p.setBrush(sweep);
    } else {
        // The first swatch may be white on a white panel: a thin outline keeps it visible.
        p.setPen(in.isFirst ? QPen(QColor(0xCC, 0xCC, 0xCC), 1) : QPen(Qt::NoPen));
        p.setBrush(in.color.value_or(QColor(Qt::transparent)));
    }
    p.drawEllipse(swatch);
    if (in.selected) {
        p.setPen(QPen(QColor(0x00, 0x6F, 0xFF), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(cell.adjusted(-3, -3, 3, 3));
    }
}
