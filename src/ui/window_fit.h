#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;

// Keeps a top-level window, its window-manager frame included, inside a rectangle of the screen.
// A window manager tells how large its frame is only once it has framed the window, so the client
// area is set again whenever the frame's margins become known or change (without a window manager
// they stay zero and the first placement holds).
class WindowFit : public QObject {
public:
    // Places `window` (before it is shown) with its frame's top-left corner at that of `bounds` and
    // its client area of size `client`, or of the largest size of that shape that fits in `bounds`
    // with the frame; an empty `client` fills `bounds`. `label` names the window in the log. The fit
    // lasts until the window is framed.
    static void apply(QWidget& window, const QRect& bounds, const QSize& client, const QString& label);

    // The client size for a frame with `margins` in `bounds` (see apply).
    [[nodiscard]] static QSize clientSize(const QSize& bounds, const QSize& client, const QMargins& margins);

    // X11 geometry text, WIDTHxHEIGHT+X+Y (the offsets may be negative: "+-10"); nothing for text
    // of any other form or a size below 1.
    [[nodiscard]] static std::optional<QRect> parseGeometry(const QString& text);
    [[nodiscard]] static QString geometryText(const QRect& rect);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowFit(QWidget& window, const QRect& bounds, const QSize& client, const QString& label);
    void fit(const QMargins& margins);

    QWidget& window_;
    QRect bounds_;
    QSize client_;
    QString label_;
    QMargins applied_;
};
