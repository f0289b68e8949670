#pragma once

#include <QPainter>
#include <QRectF>
#include <optional>

#include "platform/wb_paint.h"

// Draws one rounded rectangle (corner radius 8) with one paint.
class FSimpleRectDrawer {
public:
    FSimpleRectDrawer();

    WbPaint paint;
    // Set by the owner before the first draw; nothing is drawn while it is none.
    std::optional<QRectF> rect;

    void draw(QPainter& canvas) const;
};
