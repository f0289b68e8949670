/*
 * Builds the toast label and keeps it centred by watching its parent for resize events, each of
 * which runs the same placement as the constructor.
 */
#include "ui/toast_view.h"

#include <QEvent>

ToastView::ToastView(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral(
        "#toast { color: #F5F5F5; background: rgba(0, 0, 0, 180); border-radius: 8px; padding: 12px 20px; "
        "font-size: 15px; }"));
    if (parent) parent->installEventFilter(this);
    place();
    show();
    raise();
}

void ToastView::place() {
    // The size has to follow the text first, because the centring uses it: a toast 200 wide in a
    // parent 800 wide lands at x 300.
    adjustSize();
    if (const QWidget* parent = parentWidget()) {
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
    }
}

bool ToastView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QLabel::eventFilter(watched, event);
}
