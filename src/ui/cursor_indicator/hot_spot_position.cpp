/*
 * Maps a HotSpotPosition to a pixel offset and to its text form; the return after each switch
 * serves values outside the enum.
 */
#include "ui/cursor_indicator/hot_spot_position.h"

// Right and bottom use the full w and h, one past the last pixel: bottomLeft of a 32 x 32 picture
// is (0, 32), which CursorRegistry pulls back to row 31.
QPoint hotSpotOf(HotSpotPosition position, int w, int h) {
    switch (position) {
        case HotSpotPosition::topLeft:
            return {0, 0};
        case HotSpotPosition::topRight:
            return {w, 0};
        case HotSpotPosition::bottomLeft:
            return {0, h};
        case HotSpotPosition::bottomRight:
            return {w, h};
        case HotSpotPosition::center:
            return {w / 2, h / 2};
    }
    return {0, 0};
}

QString toString(HotSpotPosition position) {
    switch (position) {
        case HotSpotPosition::topLeft:
            return QStringLiteral("HotSpotPosition.topLeft");
        case HotSpotPosition::topRight:
            return QStringLiteral("HotSpotPosition.topRight");
        case HotSpotPosition::bottomLeft:
            return QStringLiteral("HotSpotPosition.bottomLeft");
        case HotSpotPosition::bottomRight:
            return QStringLiteral("HotSpotPosition.bottomRight");
        case HotSpotPosition::center:
            return QStringLiteral("HotSpotPosition.center");
    }
    return {};
}
