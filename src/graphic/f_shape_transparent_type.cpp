/*
 * Converts the fill style from its numeric code and to its text form, refusing unknown codes on
 * the way in.
 */
#include "graphic/f_shape_transparent_type.h"

#include <stdexcept>
#include <string>

namespace FShapeTransparentTypes {

// Checks the full 64-bit value before any narrowing: 4294967298 throws, though its low 32 bits
// equal 2.
FShapeTransparentType fromInt(long long code) {
    switch (code) {
        case 0:
            return FShapeTransparentType::fullyTransparent;
        case 1:
            return FShapeTransparentType::semiTransparent;
        case 2:
            return FShapeTransparentType::solid;
        default:
            throw std::invalid_argument("Unknown TransparencyType value: " + std::to_string(code));
    }
}

QString toString(FShapeTransparentType t) {
    switch (t) {
        case FShapeTransparentType::fullyTransparent:
            return QStringLiteral("FShapeTransparentType.fullyTransparent");
        case FShapeTransparentType::semiTransparent:
            return QStringLiteral("FShapeTransparentType.semiTransparent");
        case FShapeTransparentType::solid:
            return QStringLiteral("FShapeTransparentType.solid");
    }
    // Reached only when the enum holds a value outside its three enumerators, for instance through
    // a cast.
    return QStringLiteral("FShapeTransparentType.fullyTransparent");
}

}  // namespace FShapeTransparentTypes
