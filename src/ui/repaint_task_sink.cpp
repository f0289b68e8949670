/*
 * Packs nine positional repaint arguments into one RedrawTask and hands it to the virtual
 * postRepaint, so a sink that overrides only that method receives these requests as well.
 */
#include "ui/repaint_task_sink.h"

#include <utility>

void RepaintTaskSink::setupRectList(std::vector<DirtyRect> dirtyRects, FDrawerType drawerType,
                                    std::shared_ptr<FGraphic> liveGraphic, QPainter::CompositionMode paint,
                                    bool isRemote, FGraphicListRef overlayGraphics, FGraphicListRef graphics,
                                    std::shared_ptr<FPage> page, bool isDelete) {
    // The by-value arguments are moved on. The initialisers must keep the order in which
    // RedrawTask declares its fields.
    postRepaint(RedrawTask{.dirtyRects = std::move(dirtyRects),
                            .drawerType = drawerType,
                            .liveGraphic = std::move(liveGraphic),
                            .paint = paint,
                            .isRemote = isRemote,
                            .overlayGraphics = std::move(overlayGraphics),
                            .graphics = std::move(graphics),
                            .page = std::move(page),
                            .isDelete = isDelete});
}
