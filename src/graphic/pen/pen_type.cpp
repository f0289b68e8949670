/*
 * Maps number codes to pen kinds and kinds to their names, falling back to FUNTAINPEN in both
 * directions.
 */
#include "graphic/pen/pen_type.h"

namespace PenTypes {

PenType fromInt(long long code) {
    switch (code) {
        case 2:
            return PenType::NORMALPEN;
        case 3:
            return PenType::FOUNTAINPEN_WITHSPEED;
        case 4:
            return PenType::PRESSURES;
        // Code 1 lands here as well, so it has no case of its own.
        default:
            return PenType::FUNTAINPEN;
    }
}

QString toString(PenType t) {
    switch (t) {
        case PenType::FUNTAINPEN:
            return QStringLiteral("PenType.FUNTAINPEN");
        case PenType::NORMALPEN:
            return QStringLiteral("PenType.NORMALPEN");
        case PenType::FOUNTAINPEN_WITHSPEED:
            return QStringLiteral("PenType.FOUNTAINPEN_WITHSPEED");
        case PenType::PRESSURES:
            return QStringLiteral("PenType.PRESSURES");
    }
    // Reached only by a number cast to PenType that matches none of its values.
    return QStringLiteral("PenType.FUNTAINPEN");
}

}  // namespace PenTypes
