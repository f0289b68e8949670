#pragma once

#include <QColor>
#include <QFrame>
#include <functional>
#include <optional>

class QToolButton;

// The floating toolbar of a selection: an optional colour button, then bring to front, send to
// back, copy and delete. A command that is none leaves its button disabled.
class SelectedGraphicsToolBar : public QFrame {
    Q_OBJECT

public:
    struct Inputs {
        std::function<void()> onTopClick;
        std::function<void()> onBottomClick;
        std::function<void()> onCopyClick;
        std::function<void()> onDeleteClick;
        std::function<void()> onColorClick;
        std::optional<QColor> color;
        // Shown only when every selected graphic takes a colour.
        bool showColorButton = false;
    };

    explicit SelectedGraphicsToolBar(Inputs inputs, QWidget* parent = nullptr);

    [[nodiscard]] const Inputs& inputs() const { return in; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* _buildToolButton(const QString& picturePath, const QString& tooltip,
                                  const std::function<void()>& command);
    QFrame* _buildDivider();
    QWidget* _buildColorButton();

    Inputs in;
};
