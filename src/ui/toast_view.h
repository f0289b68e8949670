#pragma once

#include <QLabel>

// A short notice centred over its parent: light text on a dark, partly transparent box. It lets
// pointer events through to what lies below.
class ToastView : public QLabel {
    Q_OBJECT

public:
    ToastView(const QString& text, QWidget* parent);

    // Centres the toast in its parent again (after a resize or a new text).
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
