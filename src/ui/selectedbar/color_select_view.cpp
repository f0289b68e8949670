/*
 * Builds the whole colour panel in the constructor: presetColors supplies nine colours, each
 * becomes a _ColorItem in the grid, and the custom cell follows. Taps go from the cell straight to
 * the caller's callbacks. The ring is decided once from the input colour and does not move on a
 * tap, so showing a new choice takes a new panel.
 */
#include "ui/selectedbar/color_select_view.h"

#include <QGridLayout>
#include <QPainter>

#include "model/f_global_data_manager.h"
#include "ui/selectedbar/_color_item.h"

std::array<QColor, 9> ColorSelectView::presetColors(bool isDarkMode, bool isInfinity) {
    // White comes first only in dark mode with isInfinity false; the other three combinations give
    // black.
    const QRgb first = isDarkMode && !isInfinity ? 0xFFFFFFFF : 0xFF000000;
    const QRgb rest[] = {0xFF939699, 0xFFE62222, 0xFFFF6A0D, 0xFFF7B500,
                         0xFF00BF50, 0xFF44D7B6, 0xFF006FFF, 0xFF6236FF};
    std::array<QColor, 9> colors;
    colors[0] = QColor::fromRgba(first);
    for (int i = 0; i < 8; ++i) colors[static_cast<size_t>(i + 1)] = QColor::fromRgba(rest[i]);
    return colors;
}

ColorSelectView::ColorSelectView(Inputs inputs, QWidget* parent) : QFrame(parent), in(std::move(inputs)) {
    setObjectName(QStringLiteral("ColorSelectView"));
    setFixedWidth(kWidth);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setSpacing(2);
    const auto presets = presetColors(in.isDarkMode, GlobalDataManager::instance().isInfinity);
    bool matched = false;
    for (int i = 0; i < static_cast<int>(presets.size()); ++i) {
        const QColor preset = presets[static_cast<size_t>(i)];
        // Comparing rgba values lets an HSV colour match its RGB preset, which QColor's own
        // comparison would not. Alpha counts too.
        const bool selected = in.color && in.color->rgba() == preset.rgba();
        matched = matched || selected;
        _ColorItem::Inputs item;
        item.selected = selected;
        item.color = preset;
        item.isFirst = i == 0;
        if (in.onColorPicked) {
            const auto pick = in.onColorPicked;
            item.onTap = [pick, preset] { pick(preset); };
        }
        auto* cell = new _ColorItem(std::move(item), this);
        items_.push_back(cell);
        grid->addWidget(cell, i / kColumns, i % kColumns, Qt::AlignCenter);
    }
    _ColorItem::Inputs custom;
    // Without a match, and so also without an input colour, the custom cell takes the ring. The
    // presets differ, so exactly one cell is ringed.
    custom.selected = !matched;
    custom.isCustom = true;
    custom.onTap = in.onShowColorWheel;
    auto* cell = new _ColorItem(std::move(custom), this);
    items_.push_back(cell);
    const int index = static_cast<int>(presets.size());
    // Index 9 gives row 9 / 5 = 1 and column 9 % 5 = 4, the end of the second row.
    grid->addWidget(cell, index / kColumns, index % kColumns, Qt::AlignCenter);
    adjustSize();
}

void ColorSelectView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}
