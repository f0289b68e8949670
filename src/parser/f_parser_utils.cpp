/*
 * Converts between record values and Qt or glm types: colour text, six-number matrices and pen
 * points. Numbers written out pass through one truncating helper, so records stay short and hold
 * no NaN or infinity from coordinates or matrices.
 */
#include "parser/f_parser_utils.h"

#include <cmath>
#include <stdexcept>

#include "model/math_utils.h"

QColor ParserUtils::hexStringToColor(const QString& text) {
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    digits.remove(QStringLiteral("0x"));
    // "#FF0000" becomes FFFF0000, opaque red. Other lengths get no alpha added: "F00" is read as
    // 00000F00, with alpha 0.
    if (digits.size() == 6) {
        digits.prepend(QStringLiteral("FF"));
    }
    if (digits.isEmpty()) {
        throw std::invalid_argument("hexStringToColor: no hexadecimal digits in \"" + text.toStdString() +
                                    "\"");
    }
    // The whole text is checked, because the conversion below sees only the last eight digits and
    // would miss a bad character before them.
    for (QChar c : digits) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex) {
            throw std::invalid_argument("hexStringToColor: not a hexadecimal number: \"" +
                                        text.toStdString() + "\"");
        }
    }
    // Only the low 32 bits count, so the last eight digits decide (also for very long texts).
    const QString low = digits.right(8);
    bool ok = false;
    const quint32 argb = low.toUInt(&ok, 16);
    if (!ok) {
        throw std::invalid_argument("hexStringToColor: not a hexadecimal number: \"" + text.toStdString() +
                                    "\"");
    }
    return QColor::fromRgba(argb);
}

namespace {
// Record truncation; a value that is not finite has no digits to keep and is written as 0.
double truncated(double value, int digits) {
    if (!std::isfinite(value)) return 0.0;
    return MathUtils::keepDecimal(digits, value);
}
}  // namespace

glm::dmat4 ParserUtils::floatArray2Matrix(const std::vector<double>& values) {
    // A missing entry is 0 even on the diagonal, so the single value 2 gives a singular matrix,
    // not a scale along x.
    const auto at = [&](std::size_t i) { return i < values.size() ? values[i] : 0.0; };
    glm::dmat4 m(1.0);
    m[0][0] = at(0);
    m[0][1] = at(1);
    m[1][0] = at(2);
    m[1][1] = at(3);
    // glm indexes by column first, so the shift sits in column 3: 1, 0, 0, 1, 10, 20 moves (3, 4)
    // to (13, 24).
    m[3][0] = at(4);
    m[3][1] = at(5);
    return m;
}

// The order matches floatArray2Matrix, so a 2D affine matrix reads back the same up to the
// truncated digits.
std::vector<double> ParserUtils::matrixToFloatArray(const glm::dmat4& matrix) {
    constexpr int k12 = 12;
    return {truncated(matrix[0][0], k12), truncated(matrix[0][1], k12), truncated(matrix[1][0], k12),
            truncated(matrix[1][1], k12), truncated(matrix[3][0], k12), truncated(matrix[3][1], k12)};
}

namespace {
// One body serves both point containers, so their records cannot drift apart.
template <typename Points>
ordered_json penPointArray(const Points& points) {
    ordered_json out = ordered_json::array();
    out.get_ref<ordered_json::array_t&>().reserve(static_cast<std::size_t>(points.size()));
    for (const PenPoint p : points) {
        ordered_json entry = ordered_json::array({truncated(p.point.x(), 4), truncated(p.point.y(), 4)});
        // Pressure is written untruncated. A point (1.23456, 2) with pressure 0 or none gives just
        // [1.2345, 2.0], so readers must accept two or three entries.
        if (p.pressure && *p.pressure > 0) entry.push_back(*p.pressure);
        out.push_back(std::move(entry));
    }
    return out;
}
}  // namespace

ordered_json ParserUtils::penPoint2FloatArray(const PenPointList& points) { return penPointArray(points); }

ordered_json ParserUtils::penPoint2FloatArray(const QList<PenPoint>& points) { return penPointArray(points); }
