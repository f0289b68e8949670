#pragma once

#include <QPainter>
#include <memory>
#include <vector>

#include "platform/dirty_rect.h"
#include "ui/f_drawer_type.h"
#include "ui/f_redraw_model.h"

class FGraphic;
class FPage;

// One repaint request of a drawer, as handed to the screen. Only the graphics, the step, the live
// graphic, the overlays and isDelete reach the paint (through FRedrawModel); the dirty rectangles,
// the paint, the remote flag and the page travel with it. Built with named fields; the lists are
// empty unless given.
struct RedrawTask {
    std::vector<DirtyRect> dirtyRects;
    FDrawerType drawerType = FDrawerType::doing;
    std::shared_ptr<FGraphic> liveGraphic;
    QPainter::CompositionMode paint = QPainter::CompositionMode_Source;
    bool isRemote = false;
    FGraphicListRef overlayGraphics = FRedrawModel::emptyList();
    FGraphicListRef graphics = FRedrawModel::emptyList();
    std::shared_ptr<FPage> page;
    bool isDelete = false;

    [[nodiscard]] FRedrawModelPtr toRedrawModel() const;

    // Whether `newer`, queued right behind this task, can be shown by this task's frame: both are
    // the end of a stroke on the same page and lists, whose drawer has already recorded the stroke
    // into the content picture, so one frame over both areas shows both. A peer's burst of strokes
    // then costs a frame per frame tick rather than a frame (or a full redraw) per stroke.
    [[nodiscard]] bool canAbsorb(const RedrawTask& newer) const;
    // Takes over `newer`'s areas and live graphic.
    void absorb(RedrawTask newer);
};
