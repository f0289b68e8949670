#pragma once

#include <QString>
#include <optional>

// The kind of a transform, carried in transform records as "g_trans_type".
enum class TransformType : int { translate = 0, scale = 1, rotate = 2, none = 3 };

namespace TransformTypes {
// The value with that code; none (no value) for any other number, which names no kind.
[[nodiscard]] constexpr std::optional<TransformType> fromCode(long long code) {
    switch (code) {
        case 0:
            return TransformType::translate;
        case 1:
            return TransformType::scale;
        case 2:
            return TransformType::rotate;
        case 3:
            return TransformType::none;
        default:
            return std::nullopt;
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
