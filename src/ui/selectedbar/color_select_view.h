#pragma once

#include <QColor>
#include <QFrame>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class _ColorItem;

// The colour panel of a selection: nine preset colours and the custom item (which opens the
// wheel), the selection's colour ringed.
class ColorSelectView : public QFrame {
    Q_OBJECT

public:
    struct Inputs {
        std::function<void(const QColor&)> onColorPicked;
        std::function<void()> onShowColorWheel;
        std::optional<QColor> color;
        bool isDarkMode = false;
    };

    static constexpr int kWidth = 250;
    static constexpr int kColumns = 5;

    explicit ColorSelectView(Inputs inputs, QWidget* parent = nullptr);

    // The presets in order; the first follows the background so it contrasts with it.
    [[nodiscard]] static std::array<QColor, 9> presetColors(bool isDarkMode, bool isInfinity);
    [[nodiscard]] const std::vector<_ColorItem*>& items() const { return items_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Inputs in;
    std::vector<_ColorItem*> items_;
};
