/*
 * Runs a page's life on and off screen, swaps its background and renders it to an image. Two
 * states steer it: isLoaded, set by reload and cleared by unload, and painter, held while the page
 * is shown. Either one is enough for a new picture background to be decoded at once; with neither,
 * decoding waits for reload. Methods that visit the graphics iterate over copies of the manager's
 * lists, because the calls they make may change those lists.
 */
#include "page/f_page.h"

#include <QPainter>
#include <algorithm>

#include "action/f_action_manager.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "message/drawer_message_sink.h"
#include "message/f_simple_drawer_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "model/f_global_data_manager.h"
#include "painter/custom_painter/dot_drawable.h"
#include "painter/custom_painter/f_page_path_bitmap_drawable.h"

FPage::FPage() = default;

FPage::~FPage() = default;

FPagePtr FPage::create() {
    // The constructor is private, so make_shared cannot reach it. The page must be owned by a
    // shared pointer before the managers are built, since the graphic manager takes that pointer.
    FPagePtr page(new FPage());
    page->actionManager = std::make_shared<FActionManager>(page.get());
    page->graphicManager = std::make_shared<FGraphicManager>(page);
    page->bgDrawable = std::make_shared<DotDrawable>();
    return page;
}

void FPage::unload() {
    painter = nullptr;
    if (auto* picture = dynamic_cast<FPageBitmapBgDrawable*>(bgDrawable.get())) {
        picture->setWhiteboardDrawable(nullptr);
    }
    // A repeated unload stops here, so background and graphics are not unloaded twice.
    if (!isLoaded) {
        return;
    }
    if (bgDrawable) {
        bgDrawable->unload();
    }
    graphicManager->unload();
    isLoaded = false;
}

void FPage::reload() {
    if (bgDrawable) {
        bgDrawable->reload();
    }
    // There is no isLoaded test: a second call reloads the contents again.
    graphicManager->reload();
    isLoaded = true;
}

void FPage::reset() {
    // Sends posted earlier carry the old count and are thereby recognised as stale. Painter and
    // isLoaded stay as they are, so a page on screen remains there.
    ++resets;
    actionManager->clearAll();
    graphicManager->clearAll();
}

void FPage::setPainter(DrawerMessageSink* painter_) {
    painter = painter_;
    if (auto* picture = dynamic_cast<FPagePathBitmapDrawable*>(bgDrawable.get())) {
        picture->setWhiteboardDrawable(painter);
    }
}

// The null image says that nothing is decoded yet, so a picture background has to load from its
// own path.
void FPage::setBackground(FPageBgDrawablePtr background) { replaceBackground(std::move(background), QImage()); }

void FPage::replaceBackground(FPageBgDrawablePtr background, QImage decoded) {
    if (bgDrawable) {
        bgDrawable->unload();
    }
    bgDrawable = std::move(background);
    pageThumbnail.notify();
    if (!bgDrawable) {
        return;
    }
    if (auto* picture = dynamic_cast<FPagePathBitmapDrawable*>(bgDrawable.get())) {
        // The painter has to be in place before the picture loads, because the picture asks it for
        // the redraw once decoded.
        if (painter != nullptr) {
            picture->setWhiteboardDrawable(painter);
        }
        loadPictureWhenShown(*picture, std::move(decoded));
        return;
    }
    if (painter != nullptr) {
        painter->requestDraw(std::make_shared<FSimpleDrawerMsg>(KIVDrawerMessageType::bg_changed));
    }
}

void FPage::loadPictureWhenShown(FPagePathBitmapDrawable& picture, QImage decoded) {
    // Testing isLoaded alone would miss a page that is shown without ever having been reloaded.
    if (isLoaded || painter != nullptr) {
        if (decoded.isNull()) {
            picture.reload();
        } else {
            picture.takePicture(picture.localPath, std::move(decoded));
        }
        return;
    }
    // Off screen: only the path is kept, and the page's reload decodes it when it comes on screen.
    picture.unload();
}

void FPage::updateGraphicSizeAfterCanvasSizeChanged() {
    const auto graphics = graphicManager->drawingList;
    for (const auto& g : graphics) {
        g->updateTransformMatrix();
        g->transformEnd();
    }
}

void FPage::fitGraphicsToCanvas() {
    if (!graphicManager) return;
    const auto& data = GlobalDataManager::instance();
    const QSizeF now(data.drawerWidth, data.drawerHeight);
    // Copies: a graphic's measuring must not disturb the iteration.
    for (const auto& list : {graphicManager->drawingList, graphicManager->inProgressList}) {
        for (const auto& g : list) {
            // Each graphic gets the old and the new size. After a change from 800 x 600 to 1600 x
            // 900 it receives both; the very first call passes 0 x 0 as the old one.
            if (g) g->fitToCanvas(fittedSize, now);
        }
    }
    // Stored only after both lists are done, so that all graphics are measured from the same old
    // size.
    fittedSize = now;
}

void FPage::paintSnapShotGround(QPainter& canvas, const QSizeF& size, const std::optional<QImage>& background) const {
    // A null image is treated like no image. With no background either, nothing is painted and the
    // canvas keeps what it had.
    if (background && !background->isNull()) {
        canvas.drawImage(QRectF(QPointF(0, 0), size), *background);
    } else if (bgDrawable) {
        bgDrawable->snapShot(canvas, size);
    }
}

QImage FPage::snapShotToImage(int width, int height, const std::optional<QImage>& background) {
    const auto& data = GlobalDataManager::instance();
    // Never 0 x 0: painting on an empty image fails.
    const int w = std::max(1, data.drawerWidth);
    const int h = std::max(1, data.drawerHeight);
    QImage page(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before anything is blended onto
    // it.
    page.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the page image is returned or drawn into the
        // scaled one.
        QPainter canvas(&page);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        paintSnapShotGround(canvas, QSizeF(w, h), background);
        // A copy: a graphic's export painting must not disturb the iteration.
        const auto graphics = graphicManager->drawingList;
        for (const auto& g : graphics) {
            if (!g || g->kind == FGraphic::kindNameLabel) continue;
            g->snapShot(canvas);
        }
    }
    if (width == w && height == h) {
        return page;
    }
    QImage scaled(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    QPainter canvas(&scaled);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    // The axes scale independently and the proportions may change: a 1600 x 900 page asked for as
    // 400 x 450 is scaled by 0.25 across and 0.5 down.
    canvas.scale(static_cast<double>(width) / w, static_cast<double>(height) / h);
    canvas.drawImage(QPointF(0, 0), page);
    return scaled;
}
