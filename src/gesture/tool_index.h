#pragma once

#include "graphic/line_type.h"

// Position of each tool's gesture in a dispatcher.
enum class ToolIndex : int {
    drawTrace = 0,
    rectErasure = 1,
    drawLine = 2,
    multiTouch = 3,
    drawArrowLine = 4,
    drawParallelogram = 5,
    drawCapsule = 6,
    drawRhombus = 7,
    drawHexagon = 8,
    drawCircle = 9,
    drawTriangle = 10,
    drawRect = 11,
    drawPentagon = 12,
    textInput = 13,
    select = 14,
};

namespace ToolIndices {
constexpr int kCount = 15;
[[nodiscard]] constexpr int codeOf(ToolIndex t) { return static_cast<int>(t); }
// The gesture of the shape tool for a shape kind: the line, one of the eight shapes, or the
// arrow gesture for the four arrow kinds.
[[nodiscard]] constexpr ToolIndex forLineType(LineType type) {
    switch (type) {
        case LineType::LINE: return ToolIndex::drawLine;
        case LineType::PARALLELOGRAM: return ToolIndex::drawParallelogram;
        case LineType::CAPSULE: return ToolIndex::drawCapsule;
        case LineType::RHOMBUS: return ToolIndex::drawRhombus;
        case LineType::HEXAGON: return ToolIndex::drawHexagon;
        case LineType::CIRCLE: return ToolIndex::drawCircle;
        case LineType::TRIANGLE: return ToolIndex::drawTriangle;
        case LineType::RECT: return ToolIndex::drawRect;
        case LineType::PENTAGON: return ToolIndex::drawPentagon;
        default: return ToolIndex::drawArrowLine;
    }
}
}  // namespace ToolIndices
