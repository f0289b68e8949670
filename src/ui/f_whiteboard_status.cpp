/*
 * Hosts the canvas in a black window and passes Qt's resize, show and close events on to the state
 * object, which does the layout and the closing work.
 */
#include "ui/f_whiteboard_status.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>

#include "ui/f_whiteboard.h"
#include "ui/f_whiteboard_status_state.h"

FWhiteboardStatus::FWhiteboardStatus(QStringList args, QWidget* parent)
    : QWidget(parent), arguments(std::move(args)) {
    // Qt no longer erases the background, so paintEvent has to fill the whole exposed rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 36);
    state_ = new FWhiteBoardStatusState(arguments, this);
    canvas_ = new FWhiteBoard(state_, this);
    canvas_->setGeometry(0, 0, 0, 0);
    // The canvas needs the state in its constructor, so the state gets the canvas only here,
    // before initState runs.
    state_->attachWidgets(this, canvas_);
    state_->initState();
}

FWhiteboardStatus::~FWhiteboardStatus() {
    state_->dispose();
    // The state goes first: it releases the pages before the canvas that paints them.
    delete state_;
    state_ = nullptr;
}

void FWhiteboardStatus::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
}

void FWhiteboardStatus::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (state_->canvasSize.isEmpty()) {
        state_->layoutIfNeeded();
    } else {
        state_->onWindowResize();
    }
}

void FWhiteboardStatus::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    state_->layoutIfNeeded();
    state_->didChangeDependencies();
}

void FWhiteboardStatus::closeEvent(QCloseEvent* event) {
    // A window can be closed more than once; the flag lets onWindowClose run only the first time.
    if (!closed) {
        closed = true;
        state_->onWindowClose();
    }
    event->accept();
}
