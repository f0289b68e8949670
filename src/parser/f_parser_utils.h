#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <glm/mat4x4.hpp>
#include <vector>

#include "graphic/pen/pen_point.h"
#include "graphic/pen/pen_point_list.h"
#include "platform/json_qstring.h"

// Value parsing shared by the record readers and the graphics' property maps.
class ParserUtils {
public:
    // Lenient colour text of records: every "#" and "0x" is removed, six remaining digits get
    // alpha FF, the rest is one hexadecimal ARGB number (its low 32 bits). Text that is not
    // hexadecimal throws std::invalid_argument.
    [[nodiscard]] static QColor hexStringToColor(const QString& text);

    // [a, b, c, d, tx, ty] -> the 2D affine matrix (x' = a x + c y + tx, y' = b x + d y + ty).
    // Missing entries count as 0.
    [[nodiscard]] static glm::dmat4 floatArray2Matrix(const std::vector<double>& values);
    // The six numbers of the matrix's 2D affine part, each truncated toward zero to 12 decimals.
    [[nodiscard]] static std::vector<double> matrixToFloatArray(const glm::dmat4& matrix);
    // One [x, y] or [x, y, pressure] list per point; x and y truncated toward zero to 4 decimals,
    // the pressure only when it is set and positive.
    [[nodiscard]] static ordered_json penPoint2FloatArray(const PenPointList& points);
    [[nodiscard]] static ordered_json penPoint2FloatArray(const QList<PenPoint>& points);
};
