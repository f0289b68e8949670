#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class QEnterEvent;
class QVariantAnimation;

// One cell of the colour panel: a swatch (or the colour sweep of the custom item), ringed when
// selected, with a faint halo while the mouse is over it.
class _ColorItem : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        bool selected = false;
        std::optional<QColor> color;
        bool isFirst = false;
        bool isCustom = false;
        std::function<void()> onTap;
    };

    static constexpr int kCell = 30;
    // Room around the cell for the ring and the halo.
    static constexpr int kMargin = 5;

    explicit _ColorItem(Inputs inputs, QWidget* parent = nullptr);

    [[nodiscard]] const Inputs& inputs() const { return in; }
    // _ColorItemState
    [[nodiscard]] bool hovered() const { return hovered_; }
    [[nodiscard]] double haloOpacity() const { return halo; }
    [[nodiscard]] QRectF cellRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovered(bool value);

    Inputs in;
    bool hovered_ = false;
    double halo = 0.0;
    QVariantAnimation* haloAnimation;
};
