#pragma once

#include "message/kiv_drawer_message.h"

// Where actions, pages and backgrounds post their drawer messages. The painter is the one real
// sink; code below the screen knows only this, so it never depends on the painter's layers.
class DrawerMessageSink {
public:
    virtual ~DrawerMessageSink() = default;

    // Queues the message for its drawer; never paints before returning.
    virtual void requestDraw(const KIVDrawerMessagePtr& message) = 0;
};
