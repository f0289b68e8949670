#pragma once

#include <QList>
#include <memory>
#include <vector>

#include "platform/dirty_rect.h"

class FGraphic;
class FPage;
class FPageManager;
class FSimpleDrawLayer;
class RepaintTaskSink;

// What a drawer reaches of the painter that owns it: the content picture it records finished
// graphics into, the dirty-area bookkeeping, where its repaint tasks go, the drag layers and the
// page manager on screen. The painter implements it; nothing else of the painter is a drawer's.
class DrawerContext {
public:
    virtual ~DrawerContext() = default;

    // None before the painter has made its layers.
    [[nodiscard]] virtual FSimpleDrawLayer* getContentLayer() = 0;
    // Paints finished graphics over the content picture, in this order, by its next read.
    virtual void recordIntoContent(const std::vector<std::shared_ptr<FGraphic>>& graphics) = 0;
    // Records graphics of `page` as recordIntoContent does when the content picture cannot hold
    // them yet: the page is on screen and each was filed after the picture was last painted whole
    // and after anything recorded this way. False, recording nothing, otherwise (the caller
    // re-records their area from the page instead).
    virtual bool recordNewIntoContent(const std::shared_ptr<FPage>& page,
                                      const std::vector<std::shared_ptr<FGraphic>>& graphics) = 0;
    // The dirty rectangles of one task; `rects` is extended in place.
    virtual std::vector<DirtyRect> getCurrentDirtyRects(std::vector<DirtyRect>& rects) = 0;
    virtual std::vector<DirtyRect> getCurrentDirtyRectsByRect(const DirtyRect& rect) = 0;
    // None while no screen is bound.
    [[nodiscard]] virtual RepaintTaskSink* getRepaintTaskSink() = 0;
    // A drag of `moving` begins or ends (the painter keeps the other graphics in layers meanwhile).
    virtual void beginDragLayer(const QList<std::shared_ptr<FGraphic>>& moving) = 0;
    virtual void endDragLayer() = 0;
    // The page manager on screen, or none.
    [[nodiscard]] virtual std::shared_ptr<FPageManager> getPageManager() const = 0;
};
