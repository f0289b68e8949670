#pragma once

#include <QString>

// The kind of a selection frame: normal (handles shown and answered) or noPoint (a text-only
// selection: no handles, it can only be moved). Never saved.
enum class SelectType : int { normal = 0, noPoint = 1 };

namespace SelectTypes {
// "SelectType.normal" / "SelectType.noPoint".
[[nodiscard]] inline QString toString(SelectType t) {
    return t == SelectType::normal ? QStringLiteral("SelectType.normal")
                                   : QStringLiteral("SelectType.noPoint");
}
}  // namespace SelectTypes
