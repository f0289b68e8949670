#pragma once

#include <QColor>
#include <QPointF>
#include <optional>

// The state of one floating panel of a selection; a new value replaces the old one as a whole.
struct ControlState {
    bool visible = false;
    // Top-left corner in window coordinates, canvas offset included.
    QPointF position{0, 0};
    // The colour the panel shows as current, if any.
    std::optional<QColor> color;

    // Same visibility and position, the given colour.
    [[nodiscard]] ControlState copyWith(std::optional<QColor> newColor) const;
    [[nodiscard]] static ControlState hidden() { return {}; }
    bool operator==(const ControlState& other) const = default;
};
