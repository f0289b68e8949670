#include "parser/f_parser_utils.h"

#include <stdexcept>

QColor ParserUtils::hexStringToColor(const QString& text) {
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    digits.remove(QStringLiteral("0x"));
    if (digits.size() == 6) {
        digits.prepend(QStringLiteral("FF"));
    }
    if (digits.isEmpty()) {
        throw std::invalid_argument("hexStringToColor: no hexadecimal digits in \"" + text.toStdString() +
                                    "\"");
    }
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
