/*
 * Sizes a borderless text editor to its content and runs one such editor at a time over a host
 * widget. Every change of text, style or room ends in fitToContent, which measures the lines and
 * resizes the widget. The overlay's open replaces an earlier field, passes its focus loss on to
 * onFocusLost, then styles, sizes and shows it. Read text before close: without a field it returns
 * an empty string.
 */
#include "ui/canvas_text_field.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

CanvasTextField::CanvasTextField(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundVisible(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    // Without margins the size follows from the text alone; fitToContent adds only the caret and 2
    // px.
    document()->setDocumentMargin(0);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 0, 0, 0);
    // The caret is painted in its own colour below.
    setCursorWidth(0);
    connect(this, &QPlainTextEdit::textChanged, this, &CanvasTextField::fitToContent);
}

void CanvasTextField::applyStyle(const TextFieldStyle& style) {
    QFont f;
    f.setFamilies(style.families);
    // Rounded as the text graphic rounds it, so the placed text matches what was typed.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(style.fontPixelSize))));
    f.setWeight(QFont::Normal);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    f.setWordSpacing(0);
    setFont(f);
    document()->setDefaultFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Text, style.color);
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    fitToContent();
}

void CanvasTextField::setMaximumRoom(QSizeF room) {
    room_ = room;
    fitToContent();
}

void CanvasTextField::fitToContent() {
    const QFontMetricsF fm(font());
    double widest = 0;
    int lines = 0;
    // Wrapping is off, so one block is one line on screen.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        widest = std::max(widest, fm.horizontalAdvance(b.text()));
        ++lines;
    }
    lines = std::max(lines, 1);
    const double wantW = widest + kCaretWidth + 2;
    const double wantH = lines * fm.lineSpacing() + 2;
    // At least two average characters wide, but the room wins: with a room of 100, an advance of
    // 40.3 gives 44.3, so 45, and an advance of 150 gives 100.
    const int w = static_cast<int>(std::ceil(std::min(std::max(wantW, fm.averageCharWidth() * 2), room_.width())));
    // One line always stays visible: at a line spacing of 20, three lines want 62 and get 30 in a
    // room 30 high, while a room 10 high still gives 20.
    const int h = static_cast<int>(std::ceil(std::min(wantH, std::max(room_.height(), fm.lineSpacing()))));
    resize(std::max(w, 1), std::max(h, 1));
    ensureCursorVisible();
}

void CanvasTextField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    const Qt::FocusReason r = event->reason();
    if (r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason) return;
    if (focusLost) focusLost();
}

void CanvasTextField::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus()) return;
    QPainter p(viewport());
    QRect caret = cursorRect();
    // The cursor width is 0, so the rectangle gets its width here; it is filled after the base
    // class has painted the text.
    caret.setWidth(kCaretWidth);
    p.fillRect(caret, kCaretColor);
}

TextFieldOverlay::TextFieldOverlay(QWidget* host) : host_(host) {}

TextFieldOverlay::~TextFieldOverlay() { close(); }

void TextFieldOverlay::open(QPointF position, QSizeF maxSize, const TextFieldStyle& style) {
    close();
    // The host pointer turns null when the widget is destroyed; no field is made then, and the
    // other calls find none.
    if (!host_) return;
    field_ = new CanvasTextField(host_);
    field_->focusLost = [this] {
        if (onFocusLost) onFocusLost();
    };
    field_->applyStyle(style);
    field_->setMaximumRoom(maxSize);
    // Window coordinates into the host; the content sits 2 px higher than the pointer.
    const QPoint inHost = host_->mapFrom(host_->window(), position.toPoint());
    field_->move(inHost.x(), inHost.y() - 2);
    field_->show();
    field_->raise();
}

QString TextFieldOverlay::text() const { return field_ ? field_->toPlainText() : QString(); }

void TextFieldOverlay::focus() {
    if (!field_) return;
    field_->setFocus(Qt::OtherFocusReason);
    if (QInputMethod* im = QGuiApplication::inputMethod()) im->show();
}

void TextFieldOverlay::close() {
    if (!field_) return;
    CanvasTextField* f = field_;
    // Cleared before the field is hidden, so a nested close returns at once.
    field_ = nullptr;
    // Detached first: hiding a focused field moves the focus, and that must not report back.
    f->focusLost = nullptr;
    f->hide();
    // Deletion waits for the event loop, because close may be reached from the field's own focus
    // handler.
    f->deleteLater();
}
