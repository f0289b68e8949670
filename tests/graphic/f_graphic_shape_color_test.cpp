#include <gtest/gtest.h>

#include <QColor>
#include <functional>
#include <memory>
#include <vector>

#include "graphic/f_graphic_arrow_line.h"
#include "graphic/f_graphic_capsule.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_hexagon.h"
#include "graphic/f_graphic_line.h"
#include "graphic/f_graphic_pentagon.h"
#include "graphic/f_graphic_quadrilateral.h"
#include "graphic/f_graphic_shapes_fixture.h"
#include "graphic/f_graphic_triangle.h"

namespace {

class ShapeColorTest : public ShapeGraphicTest {};

// The page's auto colour swaps black and white through this interface when the background
// changes: every paint of a shape must follow, or a head, a fill or a half-transparent area keeps
// the old colour against the new background.
TEST_F(ShapeColorTest, TheAutoColourReachesEveryPaintOfEachShape) {
    const QRgb white = qRgba(255, 255, 255, 255);
    struct Case {
        const char* name;
        std::function<std::shared_ptr<FGraphic>()> make;
        // The paints besides the main one, with the alpha each must have.
        std::function<std::vector<std::pair<QColor, int>>(FGraphic&)> others;
    };
    const auto closedPaints = [](FGraphic& g) {
        auto& s = dynamic_cast<ClosedShapeGraphic&>(g);
        return std::vector<std::pair<QColor, int>>{{s.fillPaint.color, 255}, {s.semiFillPaint.color, 127}};
    };
    const std::vector<Case> cases{
        {"line", [] { return std::make_shared<FGraphicLine>(); },
         [](FGraphic&) { return std::vector<std::pair<QColor, int>>{}; }},
        {"arrow", [] { return std::make_shared<FGraphicArrowLine>(); },
         [](FGraphic& g) {
             return std::vector<std::pair<QColor, int>>{
                 {dynamic_cast<FGraphicArrowLine&>(g).headPaint.color, 255}};
         }},
        {"triangle", [] { return std::make_shared<FGraphicTriangle>(); }, closedPaints},
        {"quadrilateral", [] { return std::make_shared<FGraphicQuadrilateral>(); }, closedPaints},
        {"pentagon", [] { return std::make_shared<FGraphicPentagon>(); }, closedPaints},
        {"hexagon", [] { return std::make_shared<FGraphicHexagon>(); }, closedPaints},
        {"circle", [] { return std::make_shared<FGraphicCircle>(); }, closedPaints},
        {"capsule", [] { return std::make_shared<FGraphicCapsule>(); }, closedPaints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = c.make();
        auto* color = dynamic_cast<FAutoUpdateColorInterface*>(g.get());
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->getGraphicColor(), qRgba(0, 0, 0, 255));  // opaque black until set
        color->setGraphicColor(white);
        EXPECT_EQ(color->getGraphicColor(), white);
        EXPECT_EQ(g->getProps()["color"], "#FFFFFF");
        for (const auto& [paint, alpha] : c.others(*g)) {
            EXPECT_EQ(paint.rgb(), QColor(Qt::white).rgb());
            EXPECT_EQ(paint.alpha(), alpha);
        }
    }
}

}  // namespace
