#pragma once

#include <QPointF>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/json_qstring.h"

// One laser-pointer sample as it travels between boards: "type", "position" {"x", "y"} in
// fractions of the canvas, "timestamp" (ms since the epoch), "is_active", "is_key_point".
struct LaserRecord {
    QString type;
    QPointF position;
    qint64 timestamp = 0;
    bool isActive = false;
    bool isKeyPoint = false;

    // The record of a window point of the local mouse: the position relative to the canvas of
    // GlobalDataManager, clamped to 0..1 and rounded to 4 decimals; "Enter" and "Move" are active,
    // "Move" is a key point.
    [[nodiscard]] static LaserRecord fromWindowPoint(QPointF windowPoint, const QString& kind, qint64 nowMs);

    // The keys in their order.
    [[nodiscard]] ordered_json toJson() const;

    // Reads a peer's record. "type", "is_active", "timestamp" (an integer) and "position" (an object)
    // are required; "is_key_point" is false unless it is true. The position is read only for an
    // active "Move": x and y must be finite numbers and are clamped to 0..1. Answers none with the
    // reason in `error` for a record that cannot be used.
    [[nodiscard]] static std::optional<LaserRecord> read(const ordered_json& map, QString* error = nullptr);
};
