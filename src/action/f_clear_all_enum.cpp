/*
 * Converts the reach of a clear-all from its integer code and into a printable name; fromCode
 * relies on tryFromCode and turns its empty result into an exception.
 */
#include "action/f_clear_all_enum.h"

#include <stdexcept>
#include <string>

std::optional<FClearAllEnum> FClearAllEnum::tryFromCode(int code) {
    switch (code) {
        case 0: return allType;
        case 1: return selfType;
        case 2: return otherType;
        default: return std::nullopt;
    }
}

FClearAllEnum FClearAllEnum::fromCode(int code) {
    const auto value = tryFromCode(code);
    if (!value) throw std::invalid_argument("Invalid Status code: " + std::to_string(code));
    return *value;
}

QString FClearAllEnum::toString() const {
    switch (value_) {
        case allType: return QStringLiteral("FClearAllEnum.allType");
        case otherType: return QStringLiteral("FClearAllEnum.otherType");
        // Leaves the switch for the final return, which also catches a value outside the enum.
        case selfType: break;
    }
    return QStringLiteral("FClearAllEnum.selfType");
}
