#pragma once

#include <memory>
#include <vector>

#include "message/kiv_drawer_message.h"
#include "platform/dirty_rect.h"
#include "ui/f_simple_draw_layer.h"
#include "ui/f_whiteboard_painter_interface.h"

class FActionNormalDrawer;
class FPage;
class FPageManager;
class FSimpleMessageQueue;
class FWhiteBoardStatusInterface;

// The single owner of what is shown on the canvas. Message side: owns the drawer-message queue and
// the drawers; each message goes to the first drawer listing its id, a few ids are the painter's
// own (release of discarded actions, sending an action, availability updates).
class FWhiteBoardPainter : public FWhiteboardPainterInterface {
public:
    FWhiteBoardPainter();
    ~FWhiteBoardPainter() override;
    FWhiteBoardPainter(const FWhiteBoardPainter&) = delete;
    FWhiteBoardPainter& operator=(const FWhiteBoardPainter&) = delete;

    // None until the first onStart. bgLayer: the background of the page on screen; contentLayer: the
    // picture every partial repaint starts from (background and finished graphics).
    FSimpleDrawLayerPtr bgLayer;
    FSimpleDrawLayerPtr contentLayer;
    FSimpleDrawLayerPtr scratchLayer;
    // Tried in this order (filled by makeDrawers).
    std::vector<std::unique_ptr<FActionNormalDrawer>> drawers;
    // The dirty-rectangle generations (drawer pixels).
    std::vector<DirtyRect> dirtyRects1;
    std::vector<DirtyRect> dirtyRects2;
    std::vector<DirtyRect> dirtyRects3;
    // None until setWhiteboardStatus.
    std::unique_ptr<FSimpleMessageQueue> messageQueue;
    // The screen state; it outlives the painter.
    FWhiteBoardStatusInterface* whiteboardStatus = nullptr;

    // Binds the screen state, makes the queue and starts reading it.
    void setWhiteboardStatus(FWhiteBoardStatusInterface* status);
    // Run once when the queue starts reading: prepares the page on screen.
    void onStart();

    // The one way to post: dropped while the painter has no queue.
    void requestDraw(const KIVDrawerMessagePtr& message);
    void updateClearItemStatus();
    void updateUndoRedoItemStatus();
    void updateUndoRedoItemStatusByForce();

    // The dirty rectangles of a redraw task for the areas `rects` (extended in place).
    std::vector<DirtyRect> getCurrentDirtyRects(std::vector<DirtyRect>& rects);
    std::vector<DirtyRect> getCurrentDirtyRectsByRect(const DirtyRect& rect);
    // Joins each rectangle into the first kept one it overlaps when their union is smaller than the
    // two areas together; otherwise keeps it.
    [[nodiscard]] static std::vector<DirtyRect> combineSingleRects(const std::vector<DirtyRect>& rects);
    void clearDirtyRects();

    // Appends a drawer (after the built-in ones).
    void addDrawer(std::unique_ptr<FActionNormalDrawer> drawer);

    // Hands a message to its drawer or handles it; runs to its end without waiting.
    bool onDoingMessage(const KIVDrawerMessagePtr& message);

    [[nodiscard]] std::shared_ptr<FPageManager> getPageManager() const;
    // The page at the page manager's selected index, or none.
    [[nodiscard]] std::shared_ptr<FPage> getCurrentPage() const;

private:
    // The built-in drawers, in the order in which messages try them.
    void makeDrawers();
    void doingWithUpdateGraphic(const KIVDrawerMessage& message);
    void doingWithSendAction(const KIVDrawerMessage& message);
};
