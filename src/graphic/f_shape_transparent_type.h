#pragma once

#include <QString>

// Fill style of the closed shapes (polygons, circle, capsule). The code travels as the property
// "type" and the graphic record's "pt".
enum class FShapeTransparentType : int {
    fullyTransparent = 0,  // outline only
    semiTransparent = 1,   // the area at alpha 127 under the outline
    solid = 2,             // the opaque area, no outline
};

namespace FShapeTransparentTypes {
// Throws std::invalid_argument "Unknown TransparencyType value: <code>" for any other code.
[[nodiscard]] FShapeTransparentType fromInt(long long code);
[[nodiscard]] inline FShapeTransparentType fromCode(long long code) { return fromInt(code); }
[[nodiscard]] constexpr int codeOf(FShapeTransparentType t) { return static_cast<int>(t); }
// "FShapeTransparentType.solid" and so on.
[[nodiscard]] QString toString(FShapeTransparentType t);
}  // namespace FShapeTransparentTypes
