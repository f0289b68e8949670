#include "parser/f_parser_utils.h"

#include <stdexcept>

QColor ParserUtils::hexStringToColor(const QString& text) {
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    digits.remove(QStringLiteral("0x"));
    if (digits.size() == 6) digits.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok) throw std::invalid_argument("Not a hexadecimal colour: " + text.toStdString());
    return QColor::fromRgba(static_cast<QRgb>(value & 0xFFFFFFFFULL));
}
