/*
 * Pins the canvas memory limit at its edges: which sizes fit, and how a size that does not is
 * shrunk.
 */
#include "ui/canvas_memory_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

TEST(CanvasMemoryBudget, RefusesOrShrinksCanvasesWhoseLayersWouldPassIt) {
    // 256 MiB a layer: 8192 x 8192 device pixels.
    struct Case {
        double w, h, dpr;
        // The ratio scales both sides: 4096 x 4096 at 2 is exactly 8192 x 8192 and fits, while one
        // more row does not. The area counts, not the side, so 100000 x 1 fits.
        bool fits;
    } cases[] = {
        {8192, 8192, 1, true},  {8193, 8192, 1, false},      {4096, 4096, 2, true},
        {4096, 4097, 2, false}, {32768, 32768, 1, false},    {1920, 1080, 1.5, true},
        {7680, 4320, 1, true},  {100000, 1, 1, true},        {1e300, 1e300, 1, false},
        {0, 100, 1, false},     {std::nan(""), 5, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CanvasMemoryBudget::fits(QSizeF(c.w, c.h), c.dpr), c.fits)
            << c.w << " x " << c.h << " @" << c.dpr;
    }
    EXPECT_EQ(CanvasMemoryBudget::capped(QSizeF(1280.5, 720.25), 2), QSizeF(1280.5, 720.25));
    for (const auto& [size, dpr] : {std::pair{QSizeF(32768, 32768), 1.0},
                                    {QSizeF(32768, 8192), 1.0},
                                    {QSizeF(10000, 6000), 2.0},
                                    {QSizeF(1e6, 300), 1.0}}) {
        const QSizeF capped = CanvasMemoryBudget::capped(size, dpr);
        EXPECT_TRUE(CanvasMemoryBudget::fits(capped, dpr)) << capped.width() << " x " << capped.height();
        // The same shape, and not much smaller than the budget allows.
        const double shape = (capped.width() / capped.height()) / (size.width() / size.height());
        // Rounding a side to whole pixels shifts the shape by up to about one part in the shorter
        // side: 1e6 x 300 shrinks to a height near 142, which allows about 0.008.
        EXPECT_NEAR(shape, 1.0, 1.0 / std::min(capped.width(), capped.height()) + 0.001);
        EXPECT_GT(CanvasMemoryBudget::layerBytes(capped, dpr),
                  CanvasMemoryBudget::kBudgetBytes / CanvasMemoryBudget::kLayerCount * 0.98);
    }
    // Sixteen times the allowed area, so each side is divided by 4.
    EXPECT_EQ(CanvasMemoryBudget::capped(QSizeF(32768, 32768), 1), QSizeF(8192, 8192));
}
