#pragma once

#include <QByteArray>
#include <QCursor>
#include <QHash>
#include <QString>

// The custom-cursor service: mouse cursors registered under a name, shown by that name over the
// canvas. A name that was never registered shows the basic arrow.
class CursorRegistry {
public:
    [[nodiscard]] static CursorRegistry& instance();

    // Registers a cursor from BGRA pixels (four bytes per pixel, rows in order) with its hot spot in
    // picture pixels; `devicePixelRatio` 2 marks a high-resolution picture. Answers the name, or an
    // empty text when the bytes do not make a w x h picture (nothing is registered then).
    QString registerCursor(const QString& name, const QByteArray& bgra, int w, int h, double hotX,
                           double hotY, double devicePixelRatio = 1.0);
    // Registers a system cursor under the name (the stand-in for a picture that could not be used).
    void registerSystemCursor(const QString& name, Qt::CursorShape shape);

    [[nodiscard]] bool contains(const QString& name) const;
    [[nodiscard]] QCursor cursor(const QString& name) const;

    void resetForTest();

private:
    CursorRegistry() = default;

    QHash<QString, QCursor> cursors_;
};
