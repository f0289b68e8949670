#pragma once

#include <QString>

// The pen kind of a freehand stroke: NORMALPEN is the bezier pen, the other three the fountain
// pen. The code travels in trace records and the tool settings.
enum class PenType : int { FUNTAINPEN = 1, NORMALPEN = 2, FOUNTAINPEN_WITHSPEED = 3, PRESSURES = 4 };

namespace PenTypes {
// FUNTAINPEN for a code that no value has.
[[nodiscard]] PenType fromInt(long long code);
[[nodiscard]] inline PenType fromCode(long long code) { return fromInt(code); }
[[nodiscard]] constexpr int codeOf(PenType t) { return static_cast<int>(t); }
// "PenType.NORMALPEN" and so on.
[[nodiscard]] QString toString(PenType t);
}  // namespace PenTypes
