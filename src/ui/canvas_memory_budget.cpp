#include "ui/canvas_memory_budget.h"

#include <algorithm>
#include <cmath>

namespace CanvasMemoryBudget {

namespace {
double ratioOf(double dpr) { return dpr > 0 && std::isfinite(dpr) ? dpr : 1.0; }
}  // namespace

qint64 layerBytes(const QSizeF& logical, double dpr) {
    const double r = ratioOf(dpr);
    const double w = std::ceil(logical.width() * r);
    const double h = std::ceil(logical.height() * r);
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return 0;
    // In doubles: a hostile size must not overflow the product.
    const double bytes = w * h * 4.0;
    return bytes >= 9.0e18 ? qint64(9e18) : qint64(bytes);
}

bool fits(const QSizeF& logical, double dpr) {
    const qint64 bytes = layerBytes(logical, dpr);
    return bytes > 0 && bytes <= kBudgetBytes / kLayerCount;
}

QSizeF capped(const QSizeF& logical, double dpr) {
    if (layerBytes(logical, dpr) == 0 || fits(logical, dpr)) return logical;
    const double r = ratioOf(dpr);
    const double scale =
        std::sqrt(double(kBudgetBytes / kLayerCount) / 4.0 / (logical.width() * r * logical.height() * r));
    QSizeF size(std::max(1.0, std::floor(logical.width() * scale)),
                std::max(1.0, std::floor(logical.height() * scale)));
    // Rounding up to device pixels may still pass by a row; a few steps at most.
    for (int i = 0; i < 8 && !fits(size, dpr); ++i)
        size = QSizeF(std::max(1.0, size.width() - 1), std::max(1.0, size.height() - 1));
    return size;
}

}  // namespace CanvasMemoryBudget
