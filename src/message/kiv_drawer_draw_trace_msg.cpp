/*
 * Builds a trace message around one stroke and decides by type whether a newer one may merge into
 * it; getAction gives the first stroke in the list.
 */
#include "message/kiv_drawer_draw_trace_msg.h"

#include <utility>

#include "message/kiv_drawer_message_type.h"

KIVDrawerDrawTraceMsg::KIVDrawerDrawTraceMsg(int type, std::shared_ptr<FAction> traceAction)
    : KIVDrawerMessage(type) {
    // A null action is stored too, so a new message's list has one entry, possibly null.
    actions.push_back(std::move(traceAction));
}

std::shared_ptr<FAction> KIVDrawerDrawTraceMsg::getAction() const {
    return actions.empty() ? nullptr : actions.front();
}

bool KIVDrawerDrawTraceMsg::isSameMessage(const KIVDrawerMessage& other) const {
    if (dynamic_cast<const KIVDrawerDrawTraceMsg*>(&other) == nullptr || other.messageType != messageType) {
        return false;
    }
    // Steps that change a stroke's state one by one must each reach the drawer.
    switch (messageType) {
        // These return false even when both messages carry the same stroke.
        case KIVDrawerMessageType::drawtrace_start:
        case KIVDrawerMessageType::drawtrace_end:
        case KIVDrawerMessageType::drawtrace_invalidate:
        case KIVDrawerMessageType::drawtrace_undo:
        case KIVDrawerMessageType::drawtrace_redo:
            return false;
        // Strokes are not compared here: messages of two different strokes match, which lets their
        // lists be merged.
        default:
            return true;
    }
}
