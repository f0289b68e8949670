#pragma once

#include <QSizeF>
#include <QtGlobal>

// How large the canvas may grow. Its full-size layers (background and content, the two a drag keeps
// while it runs, and the screen picture the window shows) are premultiplied ARGB images at the
// device pixel ratio, so their memory follows the canvas's area: a canvas whose layers would pass
// the budget is refused or shrunk.
namespace CanvasMemoryBudget {

inline constexpr qint64 kLayerCount = 5;
// For all layers together: 256 MiB each, room for 8192 x 8192 device pixels.
inline constexpr qint64 kBudgetBytes = kLayerCount * (qint64(256) << 20);

// Bytes of one layer of a canvas of `logical` size at `dpr` (none for an unusable size).
[[nodiscard]] qint64 layerBytes(const QSizeF& logical, double dpr);
[[nodiscard]] bool fits(const QSizeF& logical, double dpr);
// The largest size of the same shape whose layers fit (the size itself when it fits).
[[nodiscard]] QSizeF capped(const QSizeF& logical, double dpr);

}  // namespace CanvasMemoryBudget
