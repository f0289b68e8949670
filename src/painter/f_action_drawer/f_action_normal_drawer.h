#pragma once

#include <vector>

#include "message/kiv_drawer_message.h"

class FWhiteBoardPainter;

// Base of the drawers: a drawer lists the message ids it handles (no id belongs to two drawers) and
// turns each such message into an update of its action and a repaint.
class FActionNormalDrawer {
public:
    // `painter` owns the drawer.
    explicit FActionNormalDrawer(FWhiteBoardPainter* painter);
    virtual ~FActionNormalDrawer();
    FActionNormalDrawer(const FActionNormalDrawer&) = delete;
    FActionNormalDrawer& operator=(const FActionNormalDrawer&) = delete;

    FWhiteBoardPainter* whiteboardPainter;
    // Appended by each drawer's constructor, in registration order.
    std::vector<int> handledTypes;

    [[nodiscard]] bool handles(int messageType) const;

    // Runs the step of a message whose id the drawer lists; other ids do nothing.
    virtual void doingWithMessage(const KIVDrawerMessagePtr& message);
};
