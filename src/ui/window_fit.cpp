/*
 * Places a window as if its frame had no margins, then waits as an event filter for the real
 * frame. When the native window reports margins other than those last applied, the window is moved
 * and resized again with them, and the filter removes and deletes itself. Until then it lives as a
 * child of the window and goes with it. Two static helpers turn rectangles into geometry text and
 * back.
 */
#include "ui/window_fit.h"

#include <QEvent>
#include <QRegularExpression>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/wb_log.h"

void WindowFit::apply(QWidget& window, const QRect& bounds, const QSize& client, const QString& label) {
    auto* fit = new WindowFit(window, bounds, client, label);
    fit->fit(QMargins());
    window.installEventFilter(fit);
    WbLog::log(QStringLiteral("---f %1 window placed in %2, client %3x%4")
                   .arg(label, geometryText(bounds))
                   .arg(window.width())
                   .arg(window.height()));
}

WindowFit::WindowFit(QWidget& window, const QRect& bounds, const QSize& client, const QString& label)
    : QObject(&window), window_(window), bounds_(bounds), client_(client), label_(label) {}

QSize WindowFit::clientSize(const QSize& bounds, const QSize& client, const QMargins& margins) {
    const QSize room(std::max(1, bounds.width() - margins.left() - margins.right()),
                     std::max(1, bounds.height() - margins.top() - margins.bottom()));
    if (client.isEmpty()) return room;
    if (client.width() <= room.width() && client.height() <= room.height()) return client;
    // Example: a 1600x800 client in a room of 1000x700 becomes 1000x500. The lower bound keeps a
    // very long, thin shape from rounding to a side of 0.
    return client.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void WindowFit::fit(const QMargins& margins) {
    // Stored before the move and resize, since these can send events back into eventFilter, where
    // equal margins end the nested call.
    applied_ = margins;
    // A top-level window's position is that of its frame.
    window_.move(bounds_.topLeft());
    window_.resize(clientSize(bounds_.size(), client_, margins));
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
    // A window manager frames the window before it is first exposed; the framing itself moves or
    // resizes the window only when the manager does not keep the asked position.
    const QEvent::Type type = event->type();
    QWindow* handle = window_.windowHandle();
    if (!handle) return false;
    // Expose events go to the native window and not to the widget, so the filter has to sit on
    // both.
    if (watched == &window_ && type == QEvent::Show) handle->installEventFilter(this);
    const bool mayBeFramed = watched == &window_
                                 ? type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show
                                 : watched == handle && type == QEvent::Expose;
    if (!mayBeFramed) return false;
    const QMargins margins = handle->frameMargins();
    // Margins start at zero, so an unframed window stops here and the filter goes on waiting.
    if (margins == applied_) return false;
    fit(margins);
    WbLog::log(QStringLiteral("---f %1 window framed (margins %2 %3 %4 %5), client %6x%7")
                   .arg(label_)
                   .arg(margins.left())
                   .arg(margins.top())
                   .arg(margins.right())
                   .arg(margins.bottom())
                   .arg(window_.width())
                   .arg(window_.height()));
    // Once framed the window is the user's: a later change of the frame (maximised, say) is left
    // to the window manager.
    window_.removeEventFilter(this);
    handle->removeEventFilter(this);
    // The filter is still running its own eventFilter here, so its deletion has to wait for the
    // event loop.
    deleteLater();
    return false;
}

std::optional<QRect> WindowFit::parseGeometry(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,5})x(\\d{1,5})\\+(-?\\d{1,5})\\+(-?\\d{1,5})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QRect rect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                     m.captured(2).toInt());
    // The pattern lets a size of 0 through, so "0x600+0+0" is refused only here.
    if (rect.width() < 1 || rect.height() < 1) return std::nullopt;
    return rect;
}

QString WindowFit::geometryText(const QRect& rect) {
    return QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}
