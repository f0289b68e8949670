#pragma once

#include <QColor>
#include <QImage>
#include <memory>
#include <optional>

#include "page/interface/f_page_bg_drawable.h"

class DrawerMessageSink;

// A picture background: the decoded picture fitted into the canvas and centred, over an optional
// background colour. Nothing at all is drawn before the picture has loaded.
class FPageBitmapBgDrawable : public FPageBgDrawable {
public:
    ~FPageBitmapBgDrawable() override = default;

    void draw(QPainter& canvas, const QSizeF& size) override;
    void unload() override;
    void snapShot(QPainter& canvas, const QSizeF& size) override { draw(canvas, size); }
    [[nodiscard]] QColor getBgColor() const override { return bgColor; }
    [[nodiscard]] QColor getLineColor() const override { return QColor(0, 0, 0); }

    // The painter told when the picture has been decoded (the page's painter while on screen).
    void setWhiteboardDrawable(DrawerMessageSink* whiteboardPainter);

    std::optional<QImage> image;
    // Owned by the screen state, which outlives every page; dropped when the page leaves the screen.
    DrawerMessageSink* painter = nullptr;
    QColor bgColor = QColor(0, 0, 0, 0);

protected:
    // Steps shared with the snapshot: the colour fill, then the picture as large as fits, centred.
    void drawFitted(QPainter& canvas, QSizeF size, const QImage& picture) const;
};
