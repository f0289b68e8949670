#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_qstring.h"

// Strict readers of record values shared by the codecs. Every failure raises RecordError with
// the key in its text. Peer values that would corrupt geometry (non-finite numbers, coordinates
// far outside the canvas, absurd sizes) are refused here once for all kinds.
namespace RecordRead {

// Relative coordinates beyond this are never meant (the canvas is 0..1) and overflow pixel math.
inline constexpr double kMaxCoordinate = 1e6;
// Largest whiteboard or canvas side accepted from a peer.
inline constexpr int kMaxCanvasSide = 100000;
// Longest point list and text accepted from a peer.
inline constexpr std::size_t kMaxPoints = 100000;
inline constexpr qsizetype kMaxTextLength = 100000;

// The value as text the way the peers print it: texts as they are, integers in decimal, doubles
// always with a fraction or exponent ("3.0"), true/false/null, lists and maps as JSON.
[[nodiscard]] QString textForm(const ordered_json& value);

// The text form parsed as a finite decimal number ("4", 4.5, "4.5"; "NaN" and "Infinity" refused).
[[nodiscard]] double decimalOf(const ordered_json& value, const char* key);
// A JSON number, finite.
[[nodiscard]] double numberOf(const ordered_json& value, const char* key);
// A JSON integer within int.
[[nodiscard]] int intOf(const ordered_json& value, const char* key);
// A JSON text.
[[nodiscard]] QString textOf(const ordered_json& value, const char* key);
// A number used as a relative coordinate: finite and within kMaxCoordinate.
[[nodiscard]] double coordinateOf(double value, const char* key);
// The first two entries of a list as a point (each a number, a coordinate).
[[nodiscard]] QPointF pointPairOf(const ordered_json& list, const char* key);
// A list whose every entry is a list, each read as a point pair; entries with fewer than two
// numbers are refused.
[[nodiscard]] std::vector<QPointF> pointListOf(const ordered_json& value, const char* key);
// The text form read as a record colour.
[[nodiscard]] QColor colorOf(const ordered_json& value, const char* key);

// Whether the map holds the key (with any value, null included).
[[nodiscard]] bool has(const ordered_json& map, const char* key);
// The value under the key, or nullptr when the key is absent.
[[nodiscard]] const ordered_json* find(const ordered_json& map, const char* key);

// A canvas or whiteboard side a peer may set: 1 .. kMaxCanvasSide.
[[nodiscard]] bool isSaneSide(long long side);

}  // namespace RecordRead
