#pragma once

#include <QPainter>
#include <memory>
#include <vector>

#include "platform/dirty_rect.h"
#include "ui/f_drawer_type.h"
#include "ui/f_redraw_model.h"
#include "ui/redraw_task.h"

class FGraphic;
class FPage;

// Where the drawers' repaint requests go: the screen state in the window, small recorders in tests
// and benchmarks. What a sink leaves out does nothing.
class RepaintTaskSink {
public:
    virtual ~RepaintTaskSink() = default;

    // Queues one partial repaint.
    virtual void postRepaint(RedrawTask task) {}
    // Asks for a full redraw: the next paint rebuilds the layers from the selected page.
    virtual void setupRedrawCallback() {}

    // postRepaint with the request's fields as positional arguments, in the order the drawers'
    // contract lists them.
    void setupRectList(std::vector<DirtyRect> dirtyRects, FDrawerType drawerType,
                       std::shared_ptr<FGraphic> liveGraphic, QPainter::CompositionMode paint, bool isRemote,
                       FGraphicListRef overlayGraphics, FGraphicListRef graphics, std::shared_ptr<FPage> page,
                       bool isDelete = false);
};
