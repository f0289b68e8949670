#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/json_qstring.h"
#include "platform/wb_log.h"

// Time stamps, tolerant reading of decoded records, JSON text of outgoing maps, distances.
class Utils {
public:
    // Milliseconds since the epoch (the injectable WbClock).
    [[nodiscard]] static qint64 getCurrentTS();

    // True when the bounding box has no width or no height.
    [[nodiscard]] static bool isPathEmpty(const QPainterPath& path);

    // Reads map[key] as T, never throwing: absent map/key or null -> default; the exact kind ->
    // the value; otherwise a conversion (numbers truncate toward zero, anything becomes text by
    // its JSON form), any failure logged and answered with the default.
    // T: int, qint64, double, bool, QString, ordered_json (a map), std::vector<ordered_json>
    // (a list of maps).
    template <typename T>
    [[nodiscard]] static T getValue(const ordered_json& map, const std::string& key, T defaultValue);

    // A number as T (integers by truncation toward zero, with range checks). Throws
    // std::invalid_argument("无法转换为指定的数值类型") for anything else, a non-finite number or
    // one out of T's range.
    template <typename T>
    [[nodiscard]] static T _convertNumber(const ordered_json& value);

    // The JSON text of a nested map. Colours are expected as colour text already; a non-finite
    // number throws std::invalid_argument rather than going out as null.
    [[nodiscard]] static std::string convertComplexMapToJson(const ordered_json& map);

    // A short prefix of the value's JSON text, for error messages: it writes at most about maxChars
    // characters and walks no further, without recursion, so a value nested 100,000 deep or a huge
    // list costs what the prefix costs.
    [[nodiscard]] static std::string describeValue(const ordered_json& value, std::size_t maxChars = 60);

    // Decoded values nested deeper than this are refused: copying, writing or comparing them is
    // recursive in the JSON library.
    static constexpr std::size_t kMaxNesting = 256;
    // Whether the value has more than maxDepth levels of lists and maps (iterative).
    [[nodiscard]] static bool nestedDeeperThan(const ordered_json& value, std::size_t maxDepth);

    // Whether a coordinate or size in relative units stays finite, and inside the int range that the
    // painting code converts to, once scaled to pixels (at most 100,000 canvases from the origin).
    [[nodiscard]] static bool isUsableRelative(double v);

    // Euclidean distance; when all four coordinates are <= 1 they are taken as relative units
    // and scaled by the drawer size.
    [[nodiscard]] static double distanceOf(QPointF a, QPointF b);

private:
    [[noreturn]] static void throwNotConvertible();
    static void refuseTooDeep(const std::string& key, const ordered_json& value);
    static void checkEncodable(const ordered_json& value);
};

template <typename T>
T Utils::_convertNumber(const ordered_json& value) {
    if (!value.is_number()) {
        throwNotConvertible();
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (value.is_number_float()) {
            const double d = value.get<double>();
            if (!std::isfinite(d)) {
                throwNotConvertible();
            }
            return static_cast<T>(d);
        }
        if (value.is_number_unsigned()) {
            return static_cast<T>(value.get<std::uint64_t>());
        }
        return static_cast<T>(value.get<std::int64_t>());
    } else {
        static_assert(std::is_integral_v<T>);
        constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
        // max + 1 is exact (a power of two) for every integer width, so "d < hiBound" keeps the
        // cast below defined.
        constexpr double hiBound = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
        if (value.is_number_float()) {
            const double d = std::trunc(value.get<double>());
            if (!std::isfinite(d) || d < lo || !(d < hiBound)) {
                throwNotConvertible();
            }
            return static_cast<T>(d);
        }
        if (value.is_number_unsigned()) {
            const std::uint64_t u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                throwNotConvertible();
            }
            return static_cast<T>(u);
        }
        const std::int64_t i = value.get<std::int64_t>();
        if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            i > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
            throwNotConvertible();
        }
        return static_cast<T>(i);
    }
}

template <typename T>
T Utils::getValue(const ordered_json& map, const std::string& key, T defaultValue) {
    if (!map.is_object()) {
        return defaultValue;
    }
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) {
        return defaultValue;
    }
    const ordered_json& v = *it;
    try {
        if constexpr (std::is_same_v<T, bool>) {
            return v.is_boolean() ? v.get<bool>() : defaultValue;
        } else if constexpr (std::is_arithmetic_v<T>) {
            return _convertNumber<T>(v);
        } else if constexpr (std::is_same_v<T, QString>) {
            if (v.is_string()) {
                return v.get<QString>();
            }
            refuseTooDeep(key, v);
            return QString::fromStdString(v.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
        } else if constexpr (std::is_same_v<T, ordered_json>) {
            if (!v.is_object()) return defaultValue;
            refuseTooDeep(key, v);
            return v;
        } else if constexpr (std::is_same_v<T, std::vector<ordered_json>>) {
            if (!v.is_array()) {
                return defaultValue;
            }
            refuseTooDeep(key, v);
            std::vector<ordered_json> out;
            out.reserve(v.size());
            for (const auto& element : v) {
                if (!element.is_object()) {
                    throw std::invalid_argument("list element is not a map: " + describeValue(element));
                }
                out.push_back(element);
            }
            return out;
        } else {
            static_assert(!sizeof(T), "Utils::getValue: unsupported type");
        }
    } catch (const std::exception& e) {
        WbLog::log(e.what());
        return defaultValue;
    }
}
