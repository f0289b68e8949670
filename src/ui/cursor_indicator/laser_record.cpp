/*
 * Converts a local mouse point into a LaserRecord and its JSON, and a peer's JSON back into a
 * record. Outgoing points are scaled to the canvas kept by GlobalDataManager, so boards of
 * different sizes can share them. Incoming fields are checked one at a time, and the first one
 * that fails ends the reading with its reason. Both directions keep the position within 0..1.
 */
#include "ui/cursor_indicator/laser_record.h"

#include <algorithm>
#include <cmath>

#include "model/f_global_data_manager.h"

namespace {

// Fraction of the canvas, clamped and rounded to 4 decimals; 0 while the canvas has no size.
double fraction(double windowCoord, double offset, int extent) {
    if (extent <= 0) return 0.0;
    // With offset 100 and extent 300, coordinate 200 gives 0.3333, and coordinate 50 gives a
    // negative value that is clamped to 0.
    const double v = (windowCoord - offset) / extent;
    // Tested before the clamp, which cannot be relied on to bring a NaN into range.
    if (!std::isfinite(v)) return 0.0;
    return std::round(std::clamp(v, 0.0, 1.0) * 10000.0) / 10000.0;
}

// The result is false in every case, so a bool reader can report and return in one statement;
// `error` may be null.
bool fail(QString* error, const char* why) {
    if (error) *error = QString::fromUtf8(why);
    return false;
}

std::nullopt_t refuse(QString* error, const char* why) {
    fail(error, why);
    return std::nullopt;
}

bool readCoord(const ordered_json& position, const char* key, double& out, QString* error) {
    const auto it = position.find(key);
    if (it == position.end() || !it->is_number()) return fail(error, "position without a number");
    const double v = it->get<double>();
    if (!std::isfinite(v)) return fail(error, "position not finite");
    out = std::clamp(v, 0.0, 1.0);
    return true;
}

}  // namespace

LaserRecord LaserRecord::fromWindowPoint(QPointF windowPoint, const QString& kind, qint64 nowMs) {
    const GlobalDataManager& g = GlobalDataManager::instance();
    LaserRecord r;
    r.type = kind;
    r.position = QPointF(fraction(windowPoint.x(), g.canvasOffsetX, g.drawerWidth),
                         fraction(windowPoint.y(), g.canvasOffsetY, g.drawerHeight));
    r.timestamp = nowMs;
    r.isActive = kind == QLatin1String("Enter") || kind == QLatin1String("Move");
    r.isKeyPoint = kind == QLatin1String("Move");
    return r;
}

ordered_json LaserRecord::toJson() const {
    ordered_json j;
    j["type"] = type;
    j["position"] = {{"x", position.x()}, {"y", position.y()}};
    j["timestamp"] = timestamp;
    j["is_active"] = isActive;
    j["is_key_point"] = isKeyPoint;
    return j;
}

std::optional<LaserRecord> LaserRecord::read(const ordered_json& map, QString* error) {
    if (!map.is_object()) return refuse(error, "not an object");
    LaserRecord r;
    const auto type = map.find("type");
    if (type == map.end() || !type->is_string()) return refuse(error, "no \"type\"");
    r.type = type->get<QString>();
    const auto active = map.find("is_active");
    if (active == map.end() || !active->is_boolean()) return refuse(error, "no \"is_active\"");
    r.isActive = active->get<bool>();
    const auto position = map.find("position");
    if (position == map.end() || !position->is_object()) return refuse(error, "no \"position\"");
    // A time stamp with a fraction part, or one written as a float, is not a peer's clock reading.
    const auto timestamp = map.find("timestamp");
    if (timestamp == map.end() || !timestamp->is_number_integer()) {
        return refuse(error, "no integer \"timestamp\"");
    }
    // Non-negative integers from parsed JSON are held as unsigned 64-bit values, and one above
    // INT64_MAX would turn negative when converted. It is capped instead: 18446744073709551615
    // becomes 9223372036854775807.
    r.timestamp =
        timestamp->is_number_unsigned()
            ? qint64(std::min<std::uint64_t>(timestamp->get<std::uint64_t>(), std::uint64_t(INT64_MAX)))
            : timestamp->get<qint64>();
    const auto keyPoint = map.find("is_key_point");
    // Optional: a missing key or a value of another type, such as the text "true", reads as false
    // and does not refuse the record.
    r.isKeyPoint = keyPoint != map.end() && keyPoint->is_boolean() && keyPoint->get<bool>();
    // Other records keep the default position (0, 0), so an "Exit" passes even when its position
    // object lacks x or y.
    if (r.type == QLatin1String("Move") && r.isActive) {
        double x = 0, y = 0;
        if (!readCoord(*position, "x", x, error) || !readCoord(*position, "y", y, error)) return std::nullopt;
        r.position = QPointF(x, y);
    }
    return r;
}
