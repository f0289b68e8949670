#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"
#include "support/box_graphic.h"
#include "support/test_board.h"
#include "ui/f_simple_draw_layer.h"
#include "ui/f_whiteboard_painter.h"

namespace drawertest {

// A filled rectangle in drawer pixels; `kind` 3 makes it a name label.
inline std::shared_ptr<testsupport::BoxGraphic> box(QRectF r, QColor c = Qt::red,
                                                    int kind = FGraphic::kindNormal) {
    auto g = testsupport::box(r, c);
    g->kind = kind;
    return g;
}

// A painter with its drawers, bound to a fake screen with one selected page and a 200 x 100
// content layer. No queue: tests hand messages to onDoingMessage themselves.
struct DrawerRig : testsupport::TestBoard {
    DrawerRig()
        : TestBoard(testsupport::BoardBuilder()
                        .pageId(QStringLiteral("p_drawer"))
                        .drawerSize(QSize(200, 100))
                        .contentLayer(QSize(200, 100))) {
        settleDirtyRects();
    }

    FGraphicManager& graphics() { return *page->graphicManager; }
    template <class G>
    std::shared_ptr<G> add(std::shared_ptr<G> g) {
        graphics().addGraphic(g);
        return g;
    }
    std::shared_ptr<testsupport::BoxGraphic> label(QRectF r, bool visible = true) {
        auto l = box(r, Qt::blue, FGraphic::kindNameLabel);
        l->visible = visible;
        return add(l);
    }

    // With every generation filled, the painter hands a drawer's areas to the task unchanged, so the
    // tests read the drawer's own areas.
    void settleDirtyRects() {
        painter.dirtyRects1 = {DirtyRect(0, 0, 1, 1)};
        painter.dirtyRects2 = {DirtyRect(0, 0, 1, 1)};
        painter.dirtyRects3 = {DirtyRect(0, 0, 1, 1)};
    }

    void send(const KIVDrawerMessagePtr& message) { painter.onDoingMessage(message); }
    // Straight to the drawer of the id, past the painter's own checks.
    void sendToDrawer(const KIVDrawerMessagePtr& message) {
        for (const auto& drawer : painter.drawers) {
            if (drawer->handles(message->messageType)) {
                drawer->doingWithMessage(message);
                return;
            }
        }
    }

    // The content picture's pixel (the layer is read, which closes any recording).
    QColor contentPixel(int x, int y) { return painter.getContentLayer()->getImage().pixelColor(x, y); }
    // Paints the content layer with one colour, as if it held an earlier picture.
    void fillContent(QColor c) {
        painter.getContentLayer()->getCanvas(false).fillRect(QRectF(0, 0, 200, 100), c);
        painter.getContentLayer()->getImage();
    }

    [[nodiscard]] const QList<FGraphicPtr>* drawingList() { return &graphics().drawingList; }
    [[nodiscard]] const QList<FGraphicPtr>* nameLabels() { return &graphics().nameLabels; }
    [[nodiscard]] const QList<FGraphicPtr>* allGraphics() { return &graphics().allGraphics; }
    [[nodiscard]] const QList<FGraphicPtr>* inProgressList() { return &graphics().inProgressList; }
};

// An action of kind A whose drawer-side updates record their names and return a fixed area (or
// none), so that tests see which update a message reached and what the drawer made of its area.
struct SpyState {
    QStringList calls;
    std::optional<DirtyRect> result = DirtyRect(10, 10, 20, 20);
};

template <class A>
class Spy : public A, public SpyState {
public:
    using A::A;

    std::optional<DirtyRect> updateStart() override { return record("start"); }
    std::optional<DirtyRect> updateDoing() override { return record("doing"); }
    std::optional<DirtyRect> updateEnd() override { return record("end"); }
    std::optional<DirtyRect> updateUndo() override { return record("undo"); }
    std::optional<DirtyRect> updateRedo() override { return record("redo"); }
    std::optional<DirtyRect> updateInvalidate() override { return record("invalidate"); }

private:
    std::optional<DirtyRect> record(const char* name) {
        calls << QString::fromLatin1(name);
        return result;
    }
};

}  // namespace drawertest
