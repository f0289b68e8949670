#pragma once

#include <QFrame>
#include <optional>

#include "utils/alert_message.h"

class QLabel;
class QToolButton;

// The warning banner: an amber box centred near the top of its parent, no wider than it, with a
// warning icon, the wrapping text and a close button. Hidden while there is no message.
class AlertBanner : public QFrame {
    Q_OBJECT

public:
    explicit AlertBanner(QWidget* parent);

    void setMessage(const std::optional<AlertMessage>& message);
    [[nodiscard]] QString text() const;
    [[nodiscard]] QToolButton* closeButton() const { return close_; }

signals:
    // The close button was pressed (the screen dismisses the alert).
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QLabel* icon_;
    QLabel* text_;
    QToolButton* close_;
};
