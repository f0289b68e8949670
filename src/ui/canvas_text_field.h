#pragma once

#include <QPlainTextEdit>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <functional>
#include <memory>

#include "gesture/text_overlay.h"

// The text tool's floating field: frameless and transparent over the canvas, one line at least,
// as wide as its longest line up to the room to the canvas edge (then it scrolls), Enter adds a line.
class CanvasTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CanvasTextField(QWidget* parent);

    void applyStyle(const TextFieldStyle& style);
    void setMaximumRoom(QSizeF room);
    // Width and height follow the content within the room.
    void fitToContent();

    // A focus loss that should commit (not to the field's own context menu, not a window switch).
    std::function<void()> focusLost;

    static constexpr int kCaretWidth = 2;
    static inline const QColor kCaretColor = QColor(0x9C, 0x27, 0xB0);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF room_{100, 30};
};

// The TextOverlay of the program: a CanvasTextField in the screen widget given as the context.
class TextFieldOverlay : public TextOverlay {
public:
    explicit TextFieldOverlay(QWidget* host);
    ~TextFieldOverlay() override;

    void open(QPointF position, QSizeF maxSize, const TextFieldStyle& style) override;
    [[nodiscard]] QString text() const override;
    void focus() override;
    void close() override;

    [[nodiscard]] CanvasTextField* field() const { return field_; }

private:
    QPointer<QWidget> host_;
    QPointer<CanvasTextField> field_;
};
