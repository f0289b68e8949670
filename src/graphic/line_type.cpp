/*
 * Converts line types to and from integer codes, names and JSON values. The name table is indexed
 * by code, and input that matches nothing falls back to LINE instead of failing.
 */
#include "graphic/line_type.h"

#include <array>

#include "platform/wb_log.h"

namespace LineTypes {

namespace {
// The order must follow the enum's codes, because an index is cast straight to a LineType and
// back.
constexpr std::array<const char*, 13> kNames = {
    "LINE",    "SOLID_SINGLE", "SOLID_DOUBLE", "HOLLOW_SINGLE", "HOLLOW_DOUBLE", "PARALLELOGRAM", "CAPSULE",
    "RHOMBUS", "HEXAGON",      "CIRCLE",       "TRIANGLE",      "RECT",          "PENTAGON"};
}  // namespace

LineType fromInt(long long code) {
    if (code < 0 || code >= static_cast<long long>(kNames.size())) return LineType::LINE;
    return static_cast<LineType>(code);
}

LineType fromObject(const ordered_json& value) {
    if (value.is_number_integer()) return fromInt(value.get<long long>());
    if (value.is_string()) {
        const QString text = value.get<QString>();
        bool ok = false;
        // Numeric text is tried before names, so "7" gives RHOMBUS just as the integer 7 does.
        const long long code = text.toLongLong(&ok);
        if (ok) return fromInt(code);
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (text == QLatin1String(kNames[i])) return static_cast<LineType>(i);
        }
        return LineType::LINE;
    }
    WbLog::log(QStringLiteral("Unsupported type for LineType: ") + QString::fromUtf8(value.type_name()));
    return LineType::LINE;
}

QString nameOf(LineType t) {
    // A negative value turns into a huge index and so fails the range test too.
    const auto i = static_cast<size_t>(t);
    return i < kNames.size() ? QString::fromLatin1(kNames[i]) : QStringLiteral("LINE");
}

QString toString(LineType t) { return QStringLiteral("LineType.") + nameOf(t); }

}  // namespace LineTypes
