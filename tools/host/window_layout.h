#pragma once

#include <QRect>
#include <QSize>

// Where the host tool puts its window and the board it starts, as a host application decides its
// board's place: side by side on the screen's free area, the host's controls at the right edge and
// the board on the left, given as much of the width as the controls leave (a 16:9 window, as its
// canvas is). Both rectangles are frames, window-manager decoration included.
struct WindowLayout {
    QRect host;
    QRect board;

    // The width the board is given first; wider screens widen the host window up to its preferred
    // width, and whatever is left goes to the board.
    static constexpr int boardWidth = 1600;
    // Narrower than this the board would be of no use: it then takes the whole area (and the host
    // window lies over it).
    static constexpr int boardMinWidth = 320;

    [[nodiscard]] static WindowLayout compute(const QRect& area, int hostMinWidth,
                                              const QSize& hostPreferred);
};
