#pragma once

#include <QColor>
#include <QString>

// The warning banner's message: its text, icon and colour.
class AlertMessage {
public:
    AlertMessage(QString text, QString icon, QColor color);

    // The screen's banner: the warning icon on amber.
    [[nodiscard]] static AlertMessage warning(const QString& text);

    QString text;
    QString icon;
    QColor color;

    bool operator==(const AlertMessage& other) const = default;
};
