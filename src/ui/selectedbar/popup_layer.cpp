/*
 * Keeps at most one popup widget, made by the caller's builder. show begins with hide, so a
 * builder that returns null leaves the layer empty. QPointer members turn null when their object
 * is destroyed elsewhere.
 */
#include "ui/selectedbar/popup_layer.h"

#include <cmath>

PopupLayer::PopupLayer(QWidget* s) : QObject(s), screen(s) {}

PopupLayer::~PopupLayer() { hide(); }

void PopupLayer::show(const QPointF& position, const Builder& build) {
    hide();
    if (!screen || !build) return;
    view_ = build(screen);
    if (!view_) return;
    view_->adjustSize();
    move(position);
    view_->show();
    view_->raise();
    // A rebuilt toolbar must not cover the colour panel and wheel shown over it.
    for (PopupLayer* layer = above_; layer != nullptr; layer = layer->above_) {
        if (layer->view_) layer->view_->raise();
    }
}

void PopupLayer::move(const QPointF& position) {
    if (!view_) return;
    view_->move(static_cast<int>(std::lround(position.x())), static_cast<int>(std::lround(position.y())));
}

void PopupLayer::hide() {
    if (view_) {
        view_->hide();
        // Deletion waits for the event loop, so a view's own click handler may hide its layer.
        view_->deleteLater();
    }
    view_ = nullptr;
}
