/*
 * Supplies the built-in colours, each parsed once through ColorText on first use, and numbers the
 * page background kinds by counting up from a base.
 */
#include "model/f_constants.h"

#include "model/color_text.h"

namespace {
// Text that does not parse yields an invalid QColor instead of an error.
QColor read(const char* text) { return ColorText::parse(QString::fromLatin1(text)).value_or(QColor()); }
}  // namespace

const QColor& DefaultBgColors::LightBgColor() {
    static const QColor c = read("#F1F3F6");
    return c;
}

const QColor& DefaultBgColors::DarkBgColor() {
    static const QColor c = read("#565657");
    return c;
}

const QColor& DefaultBgColors::DotColor() {
    static const QColor c = read("#0CE4E7EA");
    return c;
}

const QColor& DefaultBgColors::ForegroundColor() {
    static const QColor c = read("#000000");
    return c;
}

const QColor& ColorConstants::colorTypeOne() {
    static const QColor c = read("#000000");
    return c;
}

const QColor& ColorConstants::colorTypeSix() {
    static const QColor c = read("#00BF50");
    return c;
}

// With base 2, grid gets 3, plain 5, english 15 and base ends at 16. Because base moves, a second
// call without resetting it would start grid at 17. The picture id is not touched.
void WBBgType::initialized() {
    int counter = base;
    grid = ++counter;
    ++counter;  // taken by no kind
    plain = ++counter;
    tianzige = ++counter;
    gridDense = ++counter;
    dot = ++counter;
    empty = ++counter;
    fourLineStaff = ++counter;
    coordinateGrid = ++counter;
    horizontalStripes = ++counter;
    verticalStripes = ++counter;
    ++counter;  // taken by no kind
    english = ++counter;
    base = ++counter;
}
