#pragma once

#include <QColor>
#include <QString>
#include <optional>

// The colour text of records and property maps, and the strict reader of the built-in colours,
// name labels and host commands. (Record readers use the lenient ParserUtils::hexStringToColor.)
class ColorText {
public:
    // Upper-case hex digits without "#": RRGGBB, or AARRGGBB when `withAlpha`.
    [[nodiscard]] static QString toHex(const QColor& color, bool withAlpha);
    // "#RRGGBB": a graphic's colour in its property map and record.
    [[nodiscard]] static QString toGraphicText(const QColor& color);
    // "#AARRGGBB": a page background colour.
    [[nodiscard]] static QString toBackgroundText(const QColor& color);

    // An optional "#", then exactly 3, 6 or 8 hex digits of either case and nothing else.
    // 3 digits are doubled, 6 digits get alpha FF, 8 digits are AARRGGBB. Anything else: none.
    [[nodiscard]] static std::optional<QColor> parse(const QString& text);
};
