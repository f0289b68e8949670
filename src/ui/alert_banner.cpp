/*
 * Shows one message at a time over its parent, outside any layout of the parent. Setting a message
 * styles, fills, places and raises the banner; place works out the geometry again whenever the
 * parent is resized. The close button only emits closeRequested, so the banner stays up until
 * setMessage gets an empty value.
 */
#include "ui/alert_banner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace {
constexpr int kTopMargin = 16;
constexpr int kSideMargin = 16;
constexpr int kMaxWidth = 720;
}  // namespace

AlertBanner::AlertBanner(QWidget* parent)
    : QFrame(parent), icon_(new QLabel(this)), text_(new QLabel(this)), close_(new QToolButton(this)) {
    setObjectName(QStringLiteral("alertBanner"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 8);
    layout->setSpacing(8);
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
    icon_->setAlignment(Qt::AlignTop);
    text_->setWordWrap(true);
    close_->setText(QStringLiteral("×"));
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    layout->addWidget(close_, 0, Qt::AlignTop);
    connect(close_, &QToolButton::clicked, this, &AlertBanner::closeRequested);
    // A child is not told when its parent is resized, so the parent's events are watched.
    if (parent) parent->installEventFilter(this);
    hide();
}

void AlertBanner::setMessage(const std::optional<AlertMessage>& message) {
    if (!message) {
        hide();
        return;
    }
    setStyleSheet(
        QStringLiteral("#alertBanner { background: %1; border-radius: 8px; } QLabel { color: #202020; }")
            .arg(message->color.name()));
    text_->setText(message->text);
    // After the text is set, because the height depends on how it wraps.
    place();
    show();
    raise();
}

// Hiding leaves the old text in the label, hence the test.
QString AlertBanner::text() const { return isHidden() ? QString() : text_->text(); }

bool AlertBanner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden()) place();
    return QFrame::eventFilter(watched, event);
}

void AlertBanner::place() {
    const QWidget* parent = parentWidget();
    if (!parent) return;
    // A parent 1000 wide leaves 968, capped to 720, so x is 140; one 400 wide gives 368 at x 16.
    const int available = std::max(0, parent->width() - 2 * kSideMargin);
    const int width = std::min(available, kMaxWidth);
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry((parent->width() - width) / 2, kTopMargin, width, height);
}
