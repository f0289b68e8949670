#include "page/f_page.h"

#include "action/f_action_manager.h"
#include "graphic/f_graphic_manager.h"

FPage::FPage() = default;

FPage::~FPage() = default;

FPagePtr FPage::create() {
    FPagePtr page(new FPage());
    page->actionManager = std::make_shared<FActionManager>(page.get());
    page->graphicManager = std::make_shared<FGraphicManager>(page);
    return page;
}

void FPage::unload() {
    if (!isLoaded) {
        return;
    }
    if (bgDrawable) {
        bgDrawable->unload();
    }
    graphicManager->unload();
    isLoaded = false;
    painter = nullptr;
}

void FPage::reload() {
    if (bgDrawable) {
        bgDrawable->reload();
    }
    graphicManager->reload();
    isLoaded = true;
}

void FPage::setPainter(FWhiteBoardPainter* painter_) { painter = painter_; }

void FPage::setBackground(FPageBgDrawablePtr background) {
    if (bgDrawable) {
        bgDrawable->unload();
    }
    bgDrawable = std::move(background);
}

void FPage::updateGraphicSizeAfterCanvasSizeChanged() {
    const auto graphics = graphicManager->drawingList;
    for (const auto& g : graphics) {
        g->updateTransformMatrix();
        g->transformEnd();
    }
}
