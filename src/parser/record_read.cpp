/*
 * Converts single JSON values to Qt and C++ types and throws RecordError when the kind or range is
 * wrong. The larger readers are built from the smaller ones: pointListOf() calls pointPairOf(),
 * which passes each number through numberOf() and coordinateOf(). The exceptions to throwing are
 * has(), find() and isSaneSide(), which just answer, so callers use find() for optional keys and a
 * strict reader for the value.
 */
#include "parser/record_read.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "parser/f_parser_utils.h"
#include "parser/record_error.h"

namespace RecordRead {

namespace {
// Marked noreturn, so value-returning readers such as colorOf() can end in a call to it.
[[noreturn]] void fail(const char* key, const std::string& why, const ordered_json& value) {
    std::string shown = value.dump();
    if (shown.size() > 80) shown = shown.substr(0, 80) + "...";
    throw RecordError(std::string("\"") + key + "\" " + why + ": " + shown);
}
}  // namespace

QString textForm(const ordered_json& value) {
    if (value.is_string()) return value.get<QString>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Handled before to_chars, whose "nan" and "inf" would get a ".0" added below.
        if (std::isnan(d)) return QStringLiteral("NaN");
        if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        // Shortest text that reads back the same; integral values keep a ".0" as peers print them.
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, d);
        std::string s(buf, res.ptr);
        // 3.0 comes out of to_chars as "3" and becomes "3.0"; "4.5" and "1e+30" stay as they are.
        if (s.find_first_of(".eE") == std::string::npos) s += ".0";
        return QString::fromStdString(s);
    }
    return QString::fromStdString(value.dump());
}

double decimalOf(const ordered_json& value, const char* key) {
    if (value.is_number()) return numberOf(value, key);
    if (!value.is_string()) fail(key, "is not a number", value);
    bool ok = false;
    const double d = value.get<QString>().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) fail(key, "is not a finite decimal number", value);
    return d;
}

double numberOf(const ordered_json& value, const char* key) {
    if (!value.is_number()) fail(key, "is not a number", value);
    const double d = value.get<double>();
    if (!std::isfinite(d)) fail(key, "is not finite", value);
    return d;
}

int intOf(const ordered_json& value, const char* key) {
    if (!value.is_number_integer()) fail(key, "is not an integer", value);
    // Large unsigned values must be tested unsigned: 18446744073709551615 read as int64 would be
    // -1 and pass the range check below.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            fail(key, "is out of range", value);
        }
        return static_cast<int>(value.get<std::uint64_t>());
    }
    const auto i = value.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
        fail(key, "is out of range", value);
    }
    return static_cast<int>(i);
}

QString textOf(const ordered_json& value, const char* key) {
    if (!value.is_string()) fail(key, "is not text", value);
    // Read in place: a list of 100,000 ids would otherwise copy each one twice.
    const auto& text = value.get_ref<const std::string&>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

double coordinateOf(double value, const char* key) {
    // The finite test is needed for NaN, which compares false with any limit. Exactly 1e6 or -1e6
    // is still accepted.
    if (!std::isfinite(value) || std::fabs(value) > kMaxCoordinate) {
        throw RecordError(std::string("\"") + key + "\" is outside the canvas range: " + std::to_string(value));
    }
    return value;
}

QPointF pointPairOf(const ordered_json& list, const char* key) {
    // The size is checked before indexing. Further entries are ignored: [0.1, 0.2, 9] gives (0.1,
    // 0.2).
    if (!list.is_array() || list.size() < 2) fail(key, "is not a point pair", list);
    return {coordinateOf(numberOf(list[0], key), key), coordinateOf(numberOf(list[1], key), key)};
}

std::vector<QPointF> pointListOf(const ordered_json& value, const char* key) {
    if (!value.is_array()) fail(key, "is not a list of points", value);
    // Checked before memory is reserved. The count is passed on instead of the list, so the
    // message reads "100001" and a huge list is not turned into text.
    if (value.size() > kMaxPoints) fail(key, "holds too many points", ordered_json(value.size()));
    std::vector<QPointF> out;
    out.reserve(value.size());
    for (const auto& entry : value) {
        if (!entry.is_array()) fail(key, "holds an entry that is not a list", entry);
        out.push_back(pointPairOf(entry, key));
    }
    return out;
}

QColor colorOf(const ordered_json& value, const char* key) {
    try {
        return ParserUtils::hexStringToColor(textForm(value));
    } catch (const std::invalid_argument&) {
        fail(key, "is not a colour", value);
    }
}

bool has(const ordered_json& map, const char* key) { return map.is_object() && map.contains(key); }

const ordered_json* find(const ordered_json& map, const char* key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    // The pointer leads into the map itself and must not be used after the map changes. A key
    // holding null gives a pointer to that null, not nullptr.
    return it == map.end() ? nullptr : &*it;
}

bool isSaneSide(long long side) { return side > 0 && side <= kMaxCanvasSide; }

}  // namespace RecordRead
