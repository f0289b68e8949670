#include "message/queue/f_simple_message_queue.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

#include "message/kiv_copy_msg.h"
#include "message/kiv_drawer_draw_trace_msg.h"
#include "message/kiv_drawer_message_type.h"
#include "message/kiv_page_msg.h"
#include "platform/wb_log.h"

FSimpleMessageQueue::FSimpleMessageQueue(StartHandler onStart, MessageHandler onMessage)
    : startHandler(std::move(onStart)), messageHandler(std::move(onMessage)) {
    pollTimer.setSingleShot(true);
    pollTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pollTimer, &QTimer::timeout, &pollTimer, [this] { _loop(); });
}

namespace {

// Requests to recompute what the toolbar may offer: they read the page as it is when handled and
// carry nothing else, so a waiting one is superseded by a newer one.
bool isStatusRecompute(int type) {
    return type == KIVDrawerMessageType::update_clear_item_status ||
           type == KIVDrawerMessageType::update_undo_redo_item_status ||
           type == KIVDrawerMessageType::update_undo_redo_item_status_by_force;
}

}  // namespace

void FSimpleMessageQueue::addToQueue(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return;
    }
    // Every applied action asks for one (a clear check walks the whole page): a burst of a peer's
    // strokes would walk the page once per stroke. The newer request moves to the end instead, so
    // it still runs after everything queued before it.
    if (isStatusRecompute(message->messageType)) {
        const auto waiting = std::find_if(queue.rbegin(), queue.rend(), [&](const KIVDrawerMessagePtr& m) {
            return m->messageType == message->messageType;
        });
        if (waiting != queue.rend()) {
            queue.erase(std::next(waiting).base());
            lastMessage = queue.empty() ? nullptr : queue.back();
        }
    }
    // Only a message that still waits may absorb a newer one; one already taken never does.
    if (queue.empty() || !lastMessage || !lastMessage->isSameMessage(*message)) {
        lastMessage = message;
        queue.push_back(message);
        return;
    }
    merge(*lastMessage, *message);
}

void FSimpleMessageQueue::merge(KIVDrawerMessage& waiting, const KIVDrawerMessage& newer) {
    switch (waiting.messageType) {
        case KIVDrawerMessageType::drawtrace_drawing:
        case KIVDrawerMessageType::drawtrace_namelabel_add: {
            // One message carries every stroke in progress once, in the order the strokes first posted.
            auto* into = dynamic_cast<KIVDrawerDrawTraceMsg*>(&waiting);
            const auto* from = dynamic_cast<const KIVDrawerDrawTraceMsg*>(&newer);
            if (into == nullptr || from == nullptr || from->actions.empty()) {
                return;
            }
            const auto& first = from->actions.front();
            if (std::find(into->actions.begin(), into->actions.end(), first) == into->actions.end()) {
                into->actions.insert(into->actions.end(), from->actions.begin(), from->actions.end());
            }
            return;
        }
        case KIVDrawerMessageType::fpage_change: {
            auto* into = dynamic_cast<KIVPageMsg*>(&waiting);
            const auto* from = dynamic_cast<const KIVPageMsg*>(&newer);
            if (into != nullptr && from != nullptr) {
                into->getPageData()->newPage = from->getPageData()->newPage;
            }
            return;
        }
        case KIVDrawerMessageType::copy_end: {
            auto* into = dynamic_cast<KIVCopyMsg*>(&waiting);
            const auto* from = dynamic_cast<const KIVCopyMsg*>(&newer);
            if (into != nullptr && from != nullptr) {
                into->actions.insert(into->actions.end(), from->actions.begin(), from->actions.end());
            }
            return;
        }
        default:
            waiting.combine(newer);
            return;
    }
}

void FSimpleMessageQueue::startReading() {
    if (isReading) {
        return;
    }
    if (startHandler) startHandler();
    isReading = true;
    _loop();
}

void FSimpleMessageQueue::_loop() {
    if (!isReading || draining) {
        return;
    }
    handOutWaiting();
    pollTimer.start(kPollIntervalMs);
}

int FSimpleMessageQueue::drain() { return draining ? 0 : handOutWaiting(); }

int FSimpleMessageQueue::handOutWaiting() {
    draining = true;
    int count = 0;
    while (!queue.empty() && !paused) {
        KIVDrawerMessagePtr message = queue.front();
        queue.pop_front();
        const QString label = KIVDrawerMessageType::nameOf(message->messageType);
        WbLog::log(QStringLiteral("---f onDoingMessage ") + label);
        // A failing handler ends only its own message; the work it did before stays done.
        ++count;
        try {
            if (messageHandler) messageHandler(message);
        } catch (const std::exception& e) {
            WbLog::log(QStringLiteral("---f message handler failed: ") + label + QStringLiteral(": ") +
                       QString::fromUtf8(e.what()));
        } catch (...) {
            WbLog::log(QStringLiteral("---f message handler failed: ") + label);
        }
    }
    if (queue.empty()) lastMessage.reset();
    draining = false;
    return count;
}

void FSimpleMessageQueue::resume() {
    if (!paused) return;
    paused = false;
    if (isReading) pollTimer.start(0);
}
