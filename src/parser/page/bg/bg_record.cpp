/*
 * Converts background colours between record values and QColor, turning an unreadable colour into
 * none so that the rest of the background still loads.
 */
#include "parser/page/bg/bg_record.h"

#include "model/color_text.h"
#include "parser/f_parser_utils.h"
#include "platform/wb_log.h"

namespace BgRecord {

std::optional<QColor> colorOf(const ordered_json& record, const char* key) {
    if (!record.is_object()) return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end()) return std::nullopt;
    if (it->is_number_integer()) {
        // A negative integer keeps its two's complement bits: -1 masks to 0xFFFFFFFF, opaque
        // white, the same as 4294967295.
        const auto bits = it->is_number_unsigned() ? it->get<std::uint64_t>()
                                                   : static_cast<std::uint64_t>(it->get<std::int64_t>());
        return QColor::fromRgba(static_cast<QRgb>(bits & 0xFFFFFFFFu));
    }
    if (!it->is_string()) return std::nullopt;
    // A parse failure is logged and ends here, so callers need no handler.
    try {
        return ParserUtils::hexStringToColor(it->get<QString>());
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("---f background colour ignored: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

QString textOf(const QColor& color) { return ColorText::toBackgroundText(color); }

}  // namespace BgRecord
