#pragma once

#include <QPointF>
#include <QString>
#include <QtGlobal>
#include <optional>

// A sample of a freehand stroke: relative units from input and records, drawer pixels inside
// a pen.
class PenPoint {
public:
    PenPoint() = default;
    PenPoint(QPointF point_, qint64 eventTime_ = 0, std::optional<double> pressure_ = 1.0, int toolType_ = 1)
        : eventTime(eventTime_), point(point_), pressure(pressure_), toolType(toolType_) {}

    qint64 eventTime = 0;
    QPointF point;
    std::optional<double> pressure = 1.0;
    int toolType = 1;

    // Same point and time, pressure 1.0 when absent, tool type 1.
    [[nodiscard]] PenPoint clone() const;
    // "PenPoint{point=..., eventTime=..., pressure=..., toolType=...}".
    [[nodiscard]] QString toString() const;
};
