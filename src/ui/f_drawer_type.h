#pragma once

#include <QString>
#include <optional>

// The composition step of a partial repaint: the drawers choose it, the painter composes by it.
enum class FDrawerType {
    start = 0,
    doing = 1,
    end = 2,
    undo = 3,
    redo = 4,
    invalidate = 5,
    addName = 6,
    reCreate = 7,
    selected = 8,
    unSelected = 9,
    transform = 10,
    modify = 11,
    copy = 12,
};

namespace FDrawerTypes {
[[nodiscard]] std::optional<FDrawerType> fromCode(int code);
[[nodiscard]] QString name(FDrawerType type);
// "FDrawerType." and the value's name.
[[nodiscard]] QString textForm(FDrawerType type);
}  // namespace FDrawerTypes
