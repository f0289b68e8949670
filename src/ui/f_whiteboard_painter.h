#pragma once

#include <memory>
#include <vector>

#include "message/kiv_drawer_message.h"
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

    // Tried in this order.
    std::vector<std::unique_ptr<FActionNormalDrawer>> drawers;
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

    // Appends a drawer (after the built-in ones).
    void addDrawer(std::unique_ptr<FActionNormalDrawer> drawer);

    // Hands a message to its drawer or handles it; runs to its end without waiting.
    bool onDoingMessage(const KIVDrawerMessagePtr& message);

    [[nodiscard]] std::shared_ptr<FPageManager> getPageManager() const;
    // The page at the page manager's selected index, or none.
    [[nodiscard]] std::shared_ptr<FPage> getCurrentPage() const;

private:
    void doingWithUpdateGraphic(const KIVDrawerMessage& message);
    void doingWithSendAction(const KIVDrawerMessage& message);
};
