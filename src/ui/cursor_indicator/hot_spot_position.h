#pragma once

#include <QPoint>
#include <QString>

// Where a cursor picture's click point lies.
enum class HotSpotPosition { topLeft = 0, topRight = 1, bottomLeft = 2, bottomRight = 3, center = 4 };

// The hot spot of a w x h picture; the centre uses integer halves (rounded down).
[[nodiscard]] QPoint hotSpotOf(HotSpotPosition position, int w, int h);
// "HotSpotPosition." followed by the name.
[[nodiscard]] QString toString(HotSpotPosition position);
