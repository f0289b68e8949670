/*
 * Normalises a sample on copying, so that the copy has a pressure and tool type 1, and formats one
 * as text, an absent pressure as null.
 */
#include "graphic/pen/pen_point.h"

PenPoint PenPoint::clone() const { return PenPoint(point, eventTime, pressure.value_or(1.0), 1); }

QString PenPoint::toString() const {
    return QStringLiteral("PenPoint{point=(") + QString::number(point.x()) + QStringLiteral(", ") +
           QString::number(point.y()) + QStringLiteral("), eventTime=") + QString::number(eventTime) +
           QStringLiteral(", pressure=") + (pressure ? QString::number(*pressure) : QStringLiteral("null")) +
           QStringLiteral(", toolType=") + QString::number(toolType) + QStringLiteral("}");
}
