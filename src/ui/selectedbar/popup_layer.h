#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

// One of the screen's popup layers: at most one view, placed with its top-left corner at a window
// position above the canvas. Hiding drops the view together with its own state. Layers are
// chained from below: a view shown anew goes above the rest of the screen but stays under the
// views of the layers above its own.
class PopupLayer : public QObject {
    Q_OBJECT

public:
    using Builder = std::function<QWidget*(QWidget* parent)>;

    explicit PopupLayer(QWidget* screen);
    ~PopupLayer() override;

    // Replaces the view by a new one from `build`.
    void show(const QPointF& position, const Builder& build);
    // Keeps the view and moves it.
    void move(const QPointF& position);
    void hide();
    // The layer whose view stays above this one's (and so on up the chain); not owned.
    void setLayerAbove(PopupLayer* above) { above_ = above; }

    [[nodiscard]] QWidget* view() const { return view_; }
    [[nodiscard]] bool isShown() const { return view_ != nullptr; }

private:
    QPointer<QWidget> screen;
    QPointer<QWidget> view_;
    QPointer<PopupLayer> above_;
};
