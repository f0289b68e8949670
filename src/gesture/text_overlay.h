#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The look of the floating text field.
struct TextFieldStyle {
    QColor color;
    // On-screen font size in pixels.
    double fontPixelSize = 25.0;
    QStringList families;
};

// The floating text field of the text tool, as the gesture sees it: the widget lives in ui/, tests
// use a fake. One object per shown field; it holds the field's text and focus.
class TextOverlay {
public:
    virtual ~TextOverlay() = default;

    // Shows the field with its top-left corner at `position` (window coordinates), growing with its
    // content up to `maxSize` and scrolling horizontally beyond that.
    virtual void open(QPointF position, QSizeF maxSize, const TextFieldStyle& style) = 0;
    [[nodiscard]] virtual QString text() const = 0;
    // Focuses the field and asks for the on-screen keyboard.
    virtual void focus() = 0;
    // Takes the field away; no focus-loss report follows.
    virtual void close() = 0;

    // Set by the gesture: the field lost the focus to something that should commit the text (not to
    // its own context menu and not by a switch of windows).
    std::function<void()> onFocusLost;
};

// Makes the field in the overlay of the screen given as the build context.
using TextOverlayFactory = std::function<std::unique_ptr<TextOverlay>(QObject* context)>;
