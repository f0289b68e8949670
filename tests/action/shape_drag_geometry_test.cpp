/*
 * Pins down the vertices that each drag shape gets from its start and end point, both given as
 * fractions of the drawer size. Square, circle and pentagon must look regular in pixels, so they
 * also take the drawer's width and height and return an optional that is empty when there is no
 * usable size. The other shapes are built from the fractions alone. Besides the coordinates, the
 * tables fix the order of the vertices and the side of the start point on which a shape opens.
 */
#include "action/shape_drag_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ShapeDragGeometry;

// The size is asserted first because the loop indexes both lists by the length of the first. The
// default tolerance suits expected values that are written with four or five decimals.
void expectPoints(const std::vector<QPointF>& got, const std::vector<QPointF>& want, double tol = 1e-4) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), tol) << "vertex " << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), tol) << "vertex " << i;
    }
}

// Turns the fixed-size arrays into vectors, so that shapes with different vertex counts fit into
// one table.
template <size_t N>
std::vector<QPointF> vec(const std::array<QPointF, N>& a) {
    return {a.begin(), a.end()};
}

// The sides differ on purpose of the test: a width used in place of a height would shift the
// results.
constexpr double kW = 1600, kH = 900;

// In the parallelogram the slant is a fifth of the drag's width: 0.2 / 5 = 0.04 gives 0.16 and
// 0.44. The hexagon's side points stick out by half the width. Its height follows the drag up to
// sqrt(3) times the width: for a width of 0.05 that is 0.0866, so a drag down to 0.5 still ends at
// 0.2866.
TEST(ShapeDragGeometry, PolygonVerticesFromDrags) {
    struct Case {
        const char* name;
        std::vector<QPointF> got;
        std::vector<QPointF> want;
    };
    // A square takes the longer side of the drag in pixels. Down-right is 160 x 180 px, so the
    // side is 180 px, or 180 / 1600 = 0.1125 across. Up-left is 160 x 45 px, so the side is 160
    // px, or 160 / 900 = 0.17778 up from 0.5, which gives 0.32222. The vertices run from top-left
    // clockwise whichever way the drag went, so the start point isn't always the first one.
    const std::vector<Case> cases = {
        {"square down-right",
         vec(*square({0.5, 0.5}, {0.6, 0.7}, kW, kH)),
         {{0.5, 0.5}, {0.6125, 0.5}, {0.6125, 0.7}, {0.5, 0.7}}},
        {"square up-left",
         vec(*square({0.5, 0.5}, {0.4, 0.45}, kW, kH)),
         {{0.4, 0.32222}, {0.5, 0.32222}, {0.5, 0.5}, {0.4, 0.5}}},
        {"square up-right",
         vec(*square({0.5, 0.5}, {0.55, 0.3}, kW, kH)),
         {{0.5, 0.3}, {0.6125, 0.3}, {0.6125, 0.5}, {0.5, 0.5}}},
        {"square down-left",
         vec(*square({0.5, 0.5}, {0.3, 0.55}, kW, kH)),
         {{0.3, 0.5}, {0.5, 0.5}, {0.5, 0.85556}, {0.3, 0.85556}}},
        {"parallelogram",
         vec(parallelogram({0.2, 0.2}, {0.4, 0.3})),
         {{0.2, 0.2}, {0.16, 0.3}, {0.4, 0.3}, {0.44, 0.2}}},
        {"rhombus right",
         vec(rhombus({0.5, 0.2}, {0.6, 0.4})),
         {{0.5, 0.2}, {0.4, 0.3}, {0.5, 0.4}, {0.6, 0.3}}},
        {"rhombus left",
         vec(rhombus({0.5, 0.2}, {0.4, 0.4})),
         {{0.5, 0.2}, {0.6, 0.3}, {0.5, 0.4}, {0.4, 0.3}}},
        {"triangle", vec(isoscelesTriangle({0.5, 0.2}, {0.6, 0.4})), {{0.5, 0.2}, {0.6, 0.4}, {0.4, 0.4}}},
        {"triangle upwards",
         vec(isoscelesTriangle({0.5, 0.4}, {0.4, 0.2})),
         {{0.5, 0.4}, {0.4, 0.2}, {0.6, 0.2}}},
        {"hexagon box",
         vec(hexagon({0.2, 0.2}, {0.4, 0.3})),
         {{0.2, 0.2}, {0.4, 0.2}, {0.5, 0.25}, {0.4, 0.3}, {0.2, 0.3}, {0.1, 0.25}}},
        {"hexagon tall down",
         vec(hexagon({0.2, 0.2}, {0.25, 0.5})),
         {{0.2, 0.2}, {0.25, 0.2}, {0.275, 0.2433}, {0.25, 0.2866}, {0.2, 0.2866}, {0.175, 0.2433}}},
        {"hexagon tall up",
         vec(hexagon({0.2, 0.5}, {0.25, 0.2})),
         {{0.2, 0.5}, {0.25, 0.5}, {0.275, 0.4567}, {0.25, 0.4134}, {0.2, 0.4134}, {0.175, 0.4567}}},
        {"pentagon",
         vec(*pentagon({0.5, 0.2}, {0.5, 0.2 + 100.0 / kH}, kW, kH)),
         {{0.5, 0.2}, {0.5367, 0.2475}, {0.5227, 0.3242}, {0.4773, 0.3242}, {0.4633, 0.2475}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPoints(c.got, c.want);
    }
}

TEST(ShapeDragGeometry, PentagonDependsOnlyOnDragLength) {
    const auto down = *pentagon({0.5, 0.2}, {0.5, 0.2 + 100.0 / kH}, kW, kH);
    // Both drags are 100 px long, though they differ as fractions: 100 / 900 down and 100 / 1600
    // to the left.
    const auto left = *pentagon({0.5, 0.2}, {0.5 - 100.0 / kW, 0.2}, kW, kH);
    expectPoints(vec(down), vec(left), 1e-9);
    // The first vertex is the start point itself, without rounding.
    EXPECT_EQ(down[0], QPointF(0.5, 0.2));
}

TEST(ShapeDragGeometry, CircleAndCapsuleInEveryDirection) {
    // The drag is the diameter: 0.3 * 1600 = 480 px, so the radius is 240 px, stored relative to
    // the 900 px side. The centre is the midpoint of the drag.
    const auto c = *circle({0.1, 0.5}, {0.4, 0.5}, kW, kH);
    EXPECT_NEAR(c.centerX, 0.25, 1e-12);
    EXPECT_NEAR(c.centerY, 0.5, 1e-12);
    EXPECT_NEAR(c.radius, 240.0 / 900.0, 1e-12);
    const auto reversed = *circle({0.4, 0.5}, {0.1, 0.5}, kW, kH);
    EXPECT_DOUBLE_EQ(reversed.radius, c.radius);

    const QRectF want(QPointF(0.2, 0.3), QPointF(0.5, 0.6));
    // Drags between the same two corners, along both diagonals and in both directions, have to
    // give one and the same rectangle, with left below right and top below bottom.
    for (auto [s, e] : std::vector<std::pair<QPointF, QPointF>>{{{0.2, 0.3}, {0.5, 0.6}},
                                                                {{0.5, 0.6}, {0.2, 0.3}},
                                                                {{0.2, 0.6}, {0.5, 0.3}},
                                                                {{0.5, 0.3}, {0.2, 0.6}}}) {
        const QRectF r = capsuleRect(s, e);
        EXPECT_NEAR(r.left(), want.left(), 1e-12);
        EXPECT_NEAR(r.top(), want.top(), 1e-12);
        EXPECT_NEAR(r.right(), want.right(), 1e-12);
        EXPECT_NEAR(r.bottom(), want.bottom(), 1e-12);
    }
    // A press without movement gives an empty rectangle instead of failing.
    const QRectF zero = capsuleRect({0.3, 0.3}, {0.3, 0.3});
    EXPECT_EQ(zero.width(), 0);
    EXPECT_EQ(zero.height(), 0);
}

TEST(ShapeDragGeometry, ShapesOpenTowardsTheDragInEachOfTheFourDirections) {
    struct Case {
        const char* name;
        std::vector<QPointF> got;
        std::vector<QPointF> want;
    };
    // Each end point lies 0.2 across and 0.1 up or down from the start. At that ratio the hexagon
    // stays under its height limit, as 0.1 is less than sqrt(3) * 0.2, so its height is that of
    // the drag.
    const QPointF s(0.5, 0.5);
    const QPointF downRight(0.7, 0.6), upLeft(0.3, 0.4), upRight(0.7, 0.4), downLeft(0.3, 0.6);
    // Here the start point is the first vertex in each row, and the others mirror with the drag.
    // For the triangle, the third vertex is the end point reflected across the start's x: 0.5 -
    // 0.2 = 0.3 for a drag to 0.7.
    const std::vector<Case> cases = {
        {"parallelogram down-right",
         vec(parallelogram(s, downRight)),
         {s, {0.46, 0.6}, {0.7, 0.6}, {0.74, 0.5}}},
        {"parallelogram up-left", vec(parallelogram(s, upLeft)), {s, {0.54, 0.4}, {0.3, 0.4}, {0.26, 0.5}}},
        {"parallelogram up-right", vec(parallelogram(s, upRight)), {s, {0.46, 0.4}, {0.7, 0.4}, {0.74, 0.5}}},
        {"parallelogram down-left",
         vec(parallelogram(s, downLeft)),
         {s, {0.54, 0.6}, {0.3, 0.6}, {0.26, 0.5}}},
        {"rhombus down-right", vec(rhombus(s, downRight)), {s, {0.3, 0.55}, {0.5, 0.6}, {0.7, 0.55}}},
        {"rhombus up-left", vec(rhombus(s, upLeft)), {s, {0.7, 0.45}, {0.5, 0.4}, {0.3, 0.45}}},
        {"rhombus up-right", vec(rhombus(s, upRight)), {s, {0.3, 0.45}, {0.5, 0.4}, {0.7, 0.45}}},
        {"rhombus down-left", vec(rhombus(s, downLeft)), {s, {0.7, 0.55}, {0.5, 0.6}, {0.3, 0.55}}},
        {"triangle down-right", vec(isoscelesTriangle(s, downRight)), {s, downRight, {0.3, 0.6}}},
        {"triangle up-left", vec(isoscelesTriangle(s, upLeft)), {s, upLeft, {0.7, 0.4}}},
        {"triangle up-right", vec(isoscelesTriangle(s, upRight)), {s, upRight, {0.3, 0.4}}},
        {"triangle down-left", vec(isoscelesTriangle(s, downLeft)), {s, downLeft, {0.7, 0.6}}},
        {"hexagon down-right",
         vec(hexagon(s, downRight)),
         {s, {0.7, 0.5}, {0.8, 0.55}, {0.7, 0.6}, {0.5, 0.6}, {0.4, 0.55}}},
        {"hexagon up-left",
         vec(hexagon(s, upLeft)),
         {s, {0.3, 0.5}, {0.2, 0.45}, {0.3, 0.4}, {0.5, 0.4}, {0.6, 0.45}}},
        {"hexagon up-right",
         vec(hexagon(s, upRight)),
         {s, {0.7, 0.5}, {0.8, 0.45}, {0.7, 0.4}, {0.5, 0.4}, {0.4, 0.45}}},
        {"hexagon down-left",
         vec(hexagon(s, downLeft)),
         {s, {0.3, 0.5}, {0.2, 0.55}, {0.3, 0.6}, {0.5, 0.6}, {0.6, 0.55}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These expected values are exact decimals, which allows a much tighter tolerance than the
        // rounded ones above.
        expectPoints(c.got, c.want, 1e-12);
    }
    // The pentagon hangs below its start point whichever way a drag of the same length goes.
    const auto down = *pentagon(s, {0.5, 0.5 + 90.0 / kH}, kW, kH);
    // Up, right and left, each 90 px long like the drag down that serves as the reference.
    for (const QPointF e :
         {QPointF(0.5, 0.5 - 90.0 / kH), QPointF(0.5 + 90.0 / kW, 0.5), QPointF(0.5 - 90.0 / kW, 0.5)}) {
        expectPoints(vec(*pentagon(s, e, kW, kH)), vec(down), 1e-12);
    }
    // y grows downwards, so a larger y on a bottom vertex confirms that the reference pentagon
    // itself hangs below its start.
    EXPECT_GT(down[2].y(), s.y());
}

// A zero or negative side gives an empty optional, since these shapes divide pixels by the
// drawer's size. Callers have to check the result before using it when the drawer may not have a
// size yet.
TEST(ShapeDragGeometry, PixelConstructionsRefuseAZeroSizedDrawer) {
    EXPECT_FALSE(circle({0.1, 0.1}, {0.2, 0.2}, 0, kH));
    EXPECT_FALSE(square({0.1, 0.1}, {0.2, 0.2}, kW, 0));
    EXPECT_FALSE(pentagon({0.1, 0.1}, {0.2, 0.2}, -1, kH));
}

}  // namespace
