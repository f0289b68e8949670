/*
 * Converts colours to hex text and back. Both writers go through toHex, which pads each channel to
 * two digits. The reader brings every accepted length to eight AARRGGBB digits before a single
 * numeric conversion, so shorter forms come out opaque.
 */
#include "model/color_text.h"

namespace {

QString hex2(int v) { return QString::number(v, 16).rightJustified(2, QLatin1Char('0')).toUpper(); }

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

}  // namespace

QString ColorText::toHex(const QColor& color, bool withAlpha) {
    const QRgb rgba = color.rgba();
    QString out;
    if (withAlpha) {
        out += hex2(qAlpha(rgba));
    }
    out += hex2(qRed(rgba)) + hex2(qGreen(rgba)) + hex2(qBlue(rgba));
    return out;
}

QString ColorText::toGraphicText(const QColor& color) { return QStringLiteral("#") + toHex(color, false); }

QString ColorText::toBackgroundText(const QColor& color) { return QStringLiteral("#") + toHex(color, true); }

std::optional<QColor> ColorText::parse(const QString& text) {
    QString digits = text;
    if (digits.startsWith(QLatin1Char('#'))) {
        digits.remove(0, 1);
    }
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8) {
        return std::nullopt;
    }
    // Checked by hand because toUInt in base 16 also takes a "0x" prefix: the eight characters
    // "0x123456" would otherwise pass as a colour.
    for (QChar c : digits) {
        if (!isHexDigit(c)) {
            return std::nullopt;
        }
    }
    // "0AF" becomes "00AAFF" here and "FF00AAFF" in the next step.
    if (digits.size() == 3) {
        QString doubled;
        for (QChar c : digits) {
            doubled += c;
            doubled += c;
        }
        digits = doubled;
    }
    if (digits.size() == 6) {
        digits.prepend(QStringLiteral("FF"));
    }
    bool ok = false;
    const quint32 argb = digits.toUInt(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    return QColor::fromRgba(argb);
}
