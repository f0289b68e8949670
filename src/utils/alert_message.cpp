/*
 * Builds the banner's message by moving its parts in, with a factory that fixes the warning's icon
 * and colour.
 */
#include "utils/alert_message.h"

#include <utility>

AlertMessage::AlertMessage(QString text, QString icon, QColor color)
    : text(std::move(text)), icon(std::move(icon)), color(std::move(color)) {}

AlertMessage AlertMessage::warning(const QString& text) {
    return AlertMessage(text, QStringLiteral("warning"), QColor(0xFF, 0xC1, 0x07));
}
