#pragma once

#include "graphic/f_auto_update_color_interface.h"
#include "graphic/f_graphic.h"
#include "page/interface/f_page_bg_drawable.h"

// A minimal recolourable graphic for exercising the base class and the manager.
class SampleGraphic : public FGraphic, public FAutoUpdateColorInterface {
public:
    explicit SampleGraphic(QString id = QString(), int kind_ = 0, QRgb color_ = 0xFFFF0000) : color(color_) {
        gid = std::move(id);
        kind = kind_;
    }
    QRgb color;
    int drawCount = 0;
    int type = 9;

    [[nodiscard]] int getType() const override { return type; }
    void onDraw(QPainter&) override { ++drawCount; }
    [[nodiscard]] DirtyRect getBound() const override { return {}; }
    [[nodiscard]] QRgb getGraphicColor() const override { return color; }
    void setGraphicColor(QRgb argb) override { color = argb; }
};

inline std::shared_ptr<SampleGraphic> sample(const QString& id, int kind = 0, QRgb color = 0xFFFF0000) {
    return std::make_shared<SampleGraphic>(id, kind, color);
}

// A background of one colour.
class SampleBackground : public FPageBgDrawable {
public:
    explicit SampleBackground(QColor c) : color(c) {}
    QColor color;
    void draw(QPainter&, const QSizeF&) override {}
    [[nodiscard]] int getType() const override { return 9; }
    void unload() override {}
    void reload() override {}
    void snapShot(QPainter&, const QSizeF&) override {}
    [[nodiscard]] QColor getBgColor() const override { return color; }
};
