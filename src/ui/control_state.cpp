/*
 * Copies the whole state and replaces the colour; nullopt clears it.
 */
#include "ui/control_state.h"

ControlState ControlState::copyWith(std::optional<QColor> newColor) const {
    ControlState s = *this;
    s.color = std::move(newColor);
    return s;
}
