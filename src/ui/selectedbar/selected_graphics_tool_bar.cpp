/*
 * Lays out the buttons that act on a selection and passes their clicks to the callbacks in the
 * inputs. The constructor builds the row once from left to right, and each helper makes the bar
 * the parent of the widget it returns. A missing callback disables its button but leaves it in
 * place; only showColorButton changes the layout. Colour and callbacks are read while building, so
 * a changed selection needs a new bar.
 */
#include "ui/selectedbar/selected_graphics_tool_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QToolButton>

#include "platform/wb_resources.h"

namespace {

// A round swatch of the selection's colour (grey without one) with a thin dark outline.
class ColorButton : public QAbstractButton {
public:
    ColorButton(std::optional<QColor> c, QWidget* parent) : QAbstractButton(parent), color(c) {
        setMinimumSize(38, 38);
        setToolTip(QStringLiteral("Color"));
        setCursor(Qt::PointingHandCursor);
    }
    // The bar's layout sizes itself from its children's hints, so the swatch has to state one.
    [[nodiscard]] QSize sizeHint() const override { return {38, 38}; }

protected:
    // QAbstractButton leaves painting to its subclass. This one looks the same whether pressed,
    // disabled or idle.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Centres a 24 pixel circle: in a 38 pixel button it starts at 19 - 12 = 7.
        const QRectF swatch(QPointF(width() / 2.0 - 12, height() / 2.0 - 12), QSizeF(24, 24));
        p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
        p.setBrush(color.value_or(QColor(Qt::gray)));
        p.drawEllipse(swatch);
    }

private:
    std::optional<QColor> color;
};

}  // namespace

SelectedGraphicsToolBar::SelectedGraphicsToolBar(Inputs inputs, QWidget* parent)
    : QFrame(parent), in(std::move(inputs)) {
    // Comes before the buttons, whose icons are looked up by Qt resource paths.
    WbResources::ensureLoaded();
    setObjectName(QStringLiteral("SelectedGraphicsToolBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(4);
    row->setSizeConstraint(QLayout::SetFixedSize);  // only as wide as its content
    if (in.showColorButton) {
        row->addWidget(_buildColorButton());
        row->addWidget(_buildDivider());
    }
    row->addWidget(_buildToolButton(QStringLiteral("assets/images/selectedbar_top.png"), QStringLiteral("Top"),
                                    in.onTopClick));
    row->addWidget(_buildToolButton(QStringLiteral("assets/images/selectedbar_bottom.png"),
                                    QStringLiteral("Bottom"), in.onBottomClick));
    row->addWidget(_buildDivider());
    row->addWidget(_buildToolButton(QStringLiteral("assets/images/selectedbar_copy.png"), QStringLiteral("Copy"),
                                    in.onCopyClick));
    row->addWidget(_buildToolButton(QStringLiteral("assets/images/selectedbar_delete.png"),
                                    QStringLiteral("Delete"), in.onDeleteClick));
}

void SelectedGraphicsToolBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

QToolButton* SelectedGraphicsToolBar::_buildToolButton(const QString& picturePath, const QString& tooltip,
                                                       const std::function<void()>& command) {
    auto* button = new QToolButton(this);
    // The ":/" prefix makes the relative picture path a Qt resource path.
    button->setIcon(QIcon(QStringLiteral(":/") + picturePath));
    button->setIconSize(QSize(32, 32));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setEnabled(static_cast<bool>(command));
    // The command is copied into the lambda because the click comes long after the reference
    // parameter has gone. With this as context, the connection ends with the bar.
    if (command) connect(button, &QToolButton::clicked, this, [command] { command(); });
    return button;
}

QFrame* SelectedGraphicsToolBar::_buildDivider() {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(32);
    // A plain QFrame line is drawn in the foreground colour, so "color" sets the divider's grey.
    line->setStyleSheet(QStringLiteral("color: #DDDDDD;"));
    return line;
}

QWidget* SelectedGraphicsToolBar::_buildColorButton() {
    auto* button = new ColorButton(in.color, this);
    const auto command = in.onColorClick;
    if (command) {
        // ColorButton adds no signals of its own, so the base class's clicked is connected.
        connect(button, &QAbstractButton::clicked, this, [command] { command(); });
    } else {
        button->setEnabled(false);
    }
    return button;
}
