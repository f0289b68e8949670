#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

// One of the screen's popup layers: at most one view, placed with its top-left corner at a window
// position above the canvas. Hiding drops the view together with its own state.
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

    [[nodiscard]] QWidget* view() const { return view_; }
    [[nodiscard]] bool isShown() const { return view_ != nullptr; }

private:
    QPointer<QWidget> screen;
    QPointer<QWidget> view_;
};
