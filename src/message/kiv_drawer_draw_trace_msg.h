#pragma once

#include <memory>
#include <vector>

#include "message/kiv_drawer_message.h"

class FAction;

// Message of a freehand trace action. Its list holds one stroke, or several when the queue merged
// drawing (or name-label) messages of concurrent strokes.
class KIVDrawerDrawTraceMsg : public KIVDrawerMessage {
public:
    KIVDrawerDrawTraceMsg(int type, std::shared_ptr<FAction> traceAction);

    std::vector<std::shared_ptr<FAction>> actions;

    [[nodiscard]] const std::vector<std::shared_ptr<FAction>>& getData() const { return actions; }
    [[nodiscard]] std::shared_ptr<FAction> getAction() const override;
    [[nodiscard]] bool isSameMessage(const KIVDrawerMessage& other) const override;
};
