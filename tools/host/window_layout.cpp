/*
 * Sizes the host window first, then derives the board from the width left over.
 */
#include "window_layout.h"

#include <algorithm>

WindowLayout WindowLayout::compute(const QRect& area, int hostMinWidth, const QSize& hostPreferred) {
    // Keeps clamp's upper bound from falling below its lower one, which would be undefined
    // behaviour.
    const int preferred = std::max(hostMinWidth, hostPreferred.width());
    const int hostWidth =
        std::min(area.width(), std::clamp(area.width() - boardWidth, hostMinWidth, preferred));
    const int hostHeight = std::min(area.height(), hostPreferred.height());
    WindowLayout layout;
    // QRect::right() is left + width - 1, hence the + 1.
    layout.host = QRect(area.right() + 1 - hostWidth, area.top(), hostWidth, hostHeight);
    const int width = area.width() - hostWidth;
    if (width < boardMinWidth) {
        layout.board = area;
        return layout;
    }
    // A width of 1600 gives height 900, capped by the area.
    layout.board = QRect(area.left(), area.top(), width, std::min(area.height(), width * 9 / 16));
    return layout;
}
