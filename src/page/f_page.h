#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

#include "page/interface/f_page_bg_drawable.h"

class FActionManager;
class FGraphicManager;
class FWhiteBoardPainter;
class FPage;
using FPagePtr = std::shared_ptr<FPage>;

// One page of the board: its history, its graphics and its background.
class FPage : public std::enable_shared_from_this<FPage> {
public:
    // Pages are always shared: children keep weak back references.
    [[nodiscard]] static FPagePtr create();
    ~FPage();
    FPage(const FPage&) = delete;
    FPage& operator=(const FPage&) = delete;

    QString id;
    // The page's history; its delegate is set by the page manager that takes the page.
    std::shared_ptr<FActionManager> actionManager;
    std::shared_ptr<FGraphicManager> graphicManager;
    // The painter while the page is on screen; owned by the screen state, which outlives it.
    FWhiteBoardPainter* painter = nullptr;
    FPageBgDrawablePtr bgDrawable;
    bool isLoaded = false;
    bool undoEnabled = false;
    bool redoEnabled = false;
    qint64 bmmem = 124416000;
    qint64 bcmem = 0;

    // Only when loaded: background and graphics unload, the painter is dropped.
    void unload();
    // Background and graphics reload; loaded.
    void reload();
    void setPainter(FWhiteBoardPainter* painter);
    // Unloads the old background and keeps the new one.
    void setBackground(FPageBgDrawablePtr background);
    // updateTransformMatrix then transformEnd on every graphic of the drawing list.
    void updateGraphicSizeAfterCanvasSizeChanged();

private:
    FPage();
};
