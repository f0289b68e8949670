#pragma once

#include <QColor>

// Built-in colours, each written as colour text and read once at first use.
class DefaultBgColors {
public:
    [[nodiscard]] static const QColor& LightBgColor();     // #F1F3F6
    [[nodiscard]] static const QColor& DarkBgColor();      // #565657
    [[nodiscard]] static const QColor& DotColor();         // #0CE4E7EA
    [[nodiscard]] static const QColor& ForegroundColor();  // #000000
};

class ColorConstants {
public:
    [[nodiscard]] static const QColor& colorTypeOne();  // the initial pen colour, #000000
    [[nodiscard]] static const QColor& colorTypeSix();  // the initial highlighter colour, #00BF50
};

// Ids of the page background kinds, numbered once at start-up from `base` (the screen sets base
// 2 and picture 99 first). The initial values are those of that numbering.
class WBBgType {
public:
    static inline int base = 2;
    static inline int grid = 3;
    static inline int plain = 5;
    static inline int tianzige = 6;
    static inline int gridDense = 7;
    static inline int dot = 8;
    static inline int empty = 9;
    static inline int fourLineStaff = 10;
    static inline int coordinateGrid = 11;
    static inline int horizontalStripes = 12;
    static inline int verticalStripes = 13;
    static inline int english = 15;
    static inline int picture = 99;

    // Numbers the ids from base: grid b+1, (b+2 unused), plain b+3 ... english b+13; base
    // becomes b+14.
    static void initialized();
};
