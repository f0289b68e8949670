/*
 * Implements the steps that the drawers share. Page lists are handed out as shared pointers into
 * the graphic manager, areas are computed as optional rectangles in which none means nothing to
 * repaint, and tasks are completed here before they go to the sink. All access to the content
 * picture and the sink goes through whiteboardPainter, and each such helper tolerates a null
 * painter.
 */
#include "painter/f_action_drawer/f_action_normal_drawer.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <utility>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "page/f_page.h"
#include "ui/f_simple_draw_layer.h"
#include "ui/repaint_task_sink.h"

namespace {

using GraphicList = QList<std::shared_ptr<FGraphic>>;

// An aliasing pointer: it points at one list of the manager and keeps the manager alive.
FGraphicListRef listOf(const std::shared_ptr<FPage>& page, GraphicList FGraphicManager::*member) {
    // A page can be gone by the time its message is handled; the empty list lets callers build
    // their task without a test of their own.
    if (!page || !page->graphicManager) {
        return FRedrawModel::emptyList();
    }
    // The member pointer selects the list: with &FGraphicManager::drawingList the result points at
    // manager->drawingList. Nothing is copied, so later changes to the list show through the
    // pointer.
    const std::shared_ptr<FGraphicManager>& manager = page->graphicManager;
    return FGraphicListRef(manager, &((*manager).*member));
}

}  // namespace

FActionNormalDrawer::FActionNormalDrawer(DrawerContext* painter) : whiteboardPainter(painter) {}

FActionNormalDrawer::~FActionNormalDrawer() = default;

bool FActionNormalDrawer::handles(int messageType) const {
    // A linear search over the ids that the derived constructor appended.
    return std::find(handledTypes.begin(), handledTypes.end(), messageType) != handledTypes.end();
}

// Does nothing by default; a derived drawer overrides it to run its steps.
void FActionNormalDrawer::doingWithMessage(const KIVDrawerMessagePtr& /*message*/) {}

FGraphicListRef FActionNormalDrawer::drawingListOf(const std::shared_ptr<FPage>& page) {
    return listOf(page, &FGraphicManager::drawingList);
}

FGraphicListRef FActionNormalDrawer::allGraphicsOf(const std::shared_ptr<FPage>& page) {
    return listOf(page, &FGraphicManager::allGraphics);
}

FGraphicListRef FActionNormalDrawer::inProgressListOf(const std::shared_ptr<FPage>& page) {
    return listOf(page, &FGraphicManager::inProgressList);
}

FGraphicListRef FActionNormalDrawer::nameLabelsOf(const std::shared_ptr<FPage>& page) {
    return listOf(page, &FGraphicManager::nameLabels);
}

std::optional<DirtyRect> FActionNormalDrawer::widenByVisibleLabels(const std::optional<DirtyRect>& area,
                                                                   const std::shared_ptr<FPage>& page) {
    if (!area) {
        return area;
    }
    DirtyRect widened = *area;
    for (const DirtyRect& bound : visibleLabelBounds(page)) {
        // The union is one rectangle and also covers the gap between its parts: an area from 0 to
        // 10 and a label from 20 to 30 give 0 to 30.
        widened = widened.united(bound);
    }
    return widened;
}

// Draws the graphic once for its side effect on the path, then unites the bound. The scratch image
// is a single static one, so calls must not overlap on different threads. A hidden graphic leaves
// the area as it is.
std::optional<DirtyRect> FActionNormalDrawer::withCurrentBound(const std::optional<DirtyRect>& area,
                                                               const std::shared_ptr<FGraphic>& graphic) {
    if (!area || !graphic || !graphic->visible) return area;
    // Painting rebuilds the path; one clipped-away pixel keeps that cheap.
    static QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends the painter before the next call can open another one on the same
        // image.
        QPainter p(&scratch);
        p.setClipRect(QRect(0, 0, 1, 1));
        // Moves the drawing far out of the clip: a point at (500, 300) lands at (-999500,
        // -999700), while only the pixel at (0, 0) may be painted.
        p.translate(-1e6, -1e6);
        graphic->draw(p);
    }
    // The bound has to be read after the draw above, since that is what brings the path up to
    // date.
    return uniteDirty(area, graphic->getBound());
}

std::optional<DirtyRect> FActionNormalDrawer::boundsOf(const QList<std::shared_ptr<FGraphic>>& graphics) {
    std::optional<DirtyRect> area;
    for (const auto& g : graphics) {
        // Null entries are skipped; the first real graphic turns none into its own bound.
        if (g) area = uniteDirty(area, g->getBound());
    }
    return area;
}

// Bounds come back unfiltered, with the zero bound of a label never laid out among them; the trace
// steps drop those themselves.
std::vector<DirtyRect> FActionNormalDrawer::visibleLabelBounds(const std::shared_ptr<FPage>& page) {
    std::vector<DirtyRect> bounds;
    if (!page || !page->graphicManager) {
        return bounds;
    }
    for (const auto& label : page->graphicManager->nameLabels) {
        if (label && label->visible) {
            bounds.push_back(label->getBound());
        }
    }
    return bounds;
}

void FActionNormalDrawer::recordIntoContent(const std::vector<std::shared_ptr<FGraphic>>& graphics) {
    if (whiteboardPainter) whiteboardPainter->recordIntoContent(graphics);
}

bool FActionNormalDrawer::recordNewIntoContent(const std::shared_ptr<FPage>& page,
                                               const std::vector<std::shared_ptr<FGraphic>>& graphics) {
    // Without a painter this is false, the same answer as for graphics that were not recorded.
    return whiteboardPainter && whiteboardPainter->recordNewIntoContent(page, graphics);
}

void FActionNormalDrawer::postUndoRedo(const std::optional<DirtyRect>& area, FDrawerType drawerType,
                                       const std::shared_ptr<FPage>& page,
                                       std::shared_ptr<FGraphic> liveGraphic) {
    if (area) {
        postRect(*area, {.drawerType = drawerType,
                         .liveGraphic = std::move(liveGraphic),
                         .graphics = drawingListOf(page),
                         .page = page});
    }
}

// The task is dropped when there is no painter or no sink. Otherwise its dirtyRects and paint are
// overwritten here, so values a caller sets in them have no effect.
void FActionNormalDrawer::postRect(const DirtyRect& area, RedrawTask task) {
    RepaintTaskSink* sink = whiteboardPainter ? whiteboardPainter->getRepaintTaskSink() : nullptr;
    if (sink == nullptr) {
        return;
    }
    // One area may become several rectangles, because the painter answers with its own current
    // list.
    task.dirtyRects = whiteboardPainter->getCurrentDirtyRectsByRect(area);
    task.paint = paint;
    sink->postRepaint(std::move(task));
}

// Passes the whole list to the painter in one call, so several areas still result in a single
// task.
void FActionNormalDrawer::postRects(std::vector<DirtyRect> areas, RedrawTask task) {
    RepaintTaskSink* sink = whiteboardPainter ? whiteboardPainter->getRepaintTaskSink() : nullptr;
    if (sink == nullptr) {
        return;
    }
    task.dirtyRects = whiteboardPainter->getCurrentDirtyRects(areas);
    task.paint = paint;
    sink->postRepaint(std::move(task));
}

void FActionNormalDrawer::requestFullRedraw() {
    if (RepaintTaskSink* sink = whiteboardPainter ? whiteboardPainter->getRepaintTaskSink() : nullptr) {
        sink->setupRedrawCallback();
    }
}
