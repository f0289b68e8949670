#pragma once

#include <QColor>
#include <QString>

// Value parsing shared by the record readers and the graphics' property maps.
class ParserUtils {
public:
    // Lenient colour text of records: every "#" and "0x" is removed, six remaining digits get
    // alpha FF, the rest is one hexadecimal ARGB number (its low 32 bits). Text that is not
    // hexadecimal throws std::invalid_argument.
    [[nodiscard]] static QColor hexStringToColor(const QString& text);
};
