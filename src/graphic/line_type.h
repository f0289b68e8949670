#pragma once

#include <QString>

#include "platform/json_qstring.h"

// The shape tool's kind and the arrow line's head kind; the code is the arrow's "lineType"
// property and its record's "plt".
enum class LineType : int {
    LINE = 0,
    SOLID_SINGLE = 1,
    SOLID_DOUBLE = 2,
    HOLLOW_SINGLE = 3,
    HOLLOW_DOUBLE = 4,
    PARALLELOGRAM = 5,
    CAPSULE = 6,
    RHOMBUS = 7,
    HEXAGON = 8,
    CIRCLE = 9,
    TRIANGLE = 10,
    RECT = 11,
    PENTAGON = 12,
};

namespace LineTypes {
// LINE for a code that no value has.
[[nodiscard]] LineType fromInt(long long code);
[[nodiscard]] inline LineType fromCode(long long code) { return fromInt(code); }
// An integer, or a text holding an integer or a value's exact name; LINE otherwise (a value of
// another kind is logged as "Unsupported type for LineType: ").
[[nodiscard]] LineType fromObject(const ordered_json& value);
[[nodiscard]] constexpr int codeOf(LineType t) { return static_cast<int>(t); }
// "LINE", "SOLID_SINGLE", ...
[[nodiscard]] QString nameOf(LineType t);
// "LineType.LINE" and so on.
[[nodiscard]] QString toString(LineType t);
}  // namespace LineTypes
