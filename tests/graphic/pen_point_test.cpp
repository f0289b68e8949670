#include "graphic/pen/pen_point.h"

#include <gtest/gtest.h>

#include "gesture/select_type.h"
#include "gesture/transform_type.h"
#include "graphic/pen/pen_type.h"

namespace {

TEST(PenPoint, CloneFillsPressureAndToolType) {
    PenPoint p(QPointF(0.25, 0.5), 1234, std::nullopt, 7);
    const PenPoint c = p.clone();
    EXPECT_EQ(c.point, p.point);
    EXPECT_EQ(c.eventTime, 1234);
    EXPECT_EQ(c.pressure, 1.0);
    EXPECT_EQ(c.toolType, 1);
    EXPECT_EQ(PenPoint(QPointF(1, 2), 3, 0.5).toString(),
              "PenPoint{point=(1, 2), eventTime=3, pressure=0.5, toolType=1}");
}

TEST(Kinds, CodesAndTextForms) {
    EXPECT_EQ(PenTypes::fromInt(2), PenType::NORMALPEN);
    EXPECT_EQ(PenTypes::fromInt(4), PenType::PRESSURES);
    EXPECT_EQ(PenTypes::fromInt(9), PenType::FUNTAINPEN);
    EXPECT_EQ(PenTypes::toString(PenType::FOUNTAINPEN_WITHSPEED), "PenType.FOUNTAINPEN_WITHSPEED");
    EXPECT_EQ(TransformTypes::fromCode(2), TransformType::rotate);
    EXPECT_EQ(TransformTypes::fromCode(3), TransformType::none);
    EXPECT_EQ(TransformTypes::fromCode(7), std::nullopt);  // no kind, not the kind "none"
    EXPECT_EQ(TransformTypes::fromCode(-1), std::nullopt);
    EXPECT_EQ(TransformTypes::toString(TransformType::scale), "TransformType.scale");
    EXPECT_EQ(SelectTypes::toString(SelectType::noPoint), "SelectType.noPoint");
}

}  // namespace
