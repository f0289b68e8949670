#pragma once

#include <QString>

// The kind of a transform, carried in transform records as "g_trans_type".
enum class TransformType : int { translate = 0, scale = 1, rotate = 2, none = 3 };

namespace TransformTypes {
// The value with that code; none for any other number.
[[nodiscard]] constexpr TransformType fromCode(long long code) {
    switch (code) {
        case 0:
            return TransformType::translate;
        case 1:
            return TransformType::scale;
        case 2:
            return TransformType::rotate;
        default:
            return TransformType::none;
    }
}
[[nodiscard]] constexpr int codeOf(TransformType t) { return static_cast<int>(t); }
// "TransformType.translate" and so on.
[[nodiscard]] inline QString toString(TransformType t) {
    switch (t) {
        case TransformType::translate:
            return QStringLiteral("TransformType.translate");
        case TransformType::scale:
            return QStringLiteral("TransformType.scale");
        case TransformType::rotate:
            return QStringLiteral("TransformType.rotate");
        case TransformType::none:
            break;
    }
    return QStringLiteral("TransformType.none");
}
}  // namespace TransformTypes
