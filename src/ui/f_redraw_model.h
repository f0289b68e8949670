#pragma once

#include <QList>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dirty_rect.h"
#include "ui/f_drawer_type.h"

class FGraphic;

// A list of graphics handed to a repaint. It refers to the graphic manager's own list (and keeps
// its owner alive), so the repaint reads the list as it stands when it runs, not when it was posted.
using FGraphicListRef = std::shared_ptr<const QList<std::shared_ptr<FGraphic>>>;

// What one partial repaint draws: the step, the graphics over the chosen base picture, the live
// graphic (whose class selects the variant of the step) and the overlays drawn last.
class FRedrawModel {
public:
    FRedrawModel(FGraphicListRef graphics, FDrawerType drawerType, std::shared_ptr<FGraphic> liveGraphic,
                 FGraphicListRef overlayGraphics, bool isDelete = false);

    FGraphicListRef graphics;
    FDrawerType drawerType;
    std::shared_ptr<FGraphic> liveGraphic;
    FGraphicListRef overlayGraphics;
    bool isDelete;
    // Where the step changed the picture (the union of the task's dirty rectangles); none: anywhere.
    // Steps that re-record the content re-record only this area.
    std::optional<DirtyRect> area;
    // The rectangles `area` unites, as the task gave them: a frame on a canvas that keeps its pixels
    // repaints just these (a union of areas far apart would repaint everything between them).
    std::vector<DirtyRect> areas;

    // A shared empty list, for steps that draw no graphics.
    [[nodiscard]] static FGraphicListRef emptyList();
};

using FRedrawModelPtr = std::shared_ptr<FRedrawModel>;
