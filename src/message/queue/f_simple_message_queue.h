#pragma once

#include <QTimer>
#include <deque>
#include <functional>

#include "message/kiv_drawer_message.h"

// The painter's drawer-message queue. A new message is merged into the last one while that one
// still waits; the consumer hands out everything waiting (messages posted meanwhile included) and
// only when the queue is empty does it wait 20 ms before it looks again. The pause is the throttle
// that folds pointer-rate input into one drawer step per kind of message.
class FSimpleMessageQueue {
public:
    static constexpr int kPollIntervalMs = 20;

    // The consumer: run once before the first message, then once per message, in order. The owner
    // of the queue provides both and outlives it.
    using StartHandler = std::function<void()>;
    using MessageHandler = std::function<void(const KIVDrawerMessagePtr&)>;

    FSimpleMessageQueue(StartHandler onStart, MessageHandler onMessage);
    FSimpleMessageQueue(const FSimpleMessageQueue&) = delete;
    FSimpleMessageQueue& operator=(const FSimpleMessageQueue&) = delete;

    std::deque<KIVDrawerMessagePtr> queue;
    // True once startReading has run; never set back.
    bool isReading = false;
    // The message appended last; while `queue` is not empty it is the waiting tail.
    KIVDrawerMessagePtr lastMessage;

    void addToQueue(const KIVDrawerMessagePtr& message);
    // Runs the start handler once, then starts the consumer.
    void startReading();
    // One pass of the consumer: hands out every waiting message, then re-arms the 20 ms pause.
    void _loop();
    // Hands out everything waiting now (messages posted meanwhile included), without waiting for the
    // pause: for callers that need the messages handled before they go on, such as tests. Works before
    // startReading too, for owners that never start the consumer; does nothing from within a handler.
    // Returns the number of messages handed out.
    int drain();

    // While paused nothing is handed out (messages still queue and merge); resume() hands out what
    // waits at the next poll. For a painter whose content picture is not complete yet.
    void pause() { paused = true; }
    void resume();
    [[nodiscard]] bool isPaused() const { return paused; }

private:
    static void merge(KIVDrawerMessage& waiting, const KIVDrawerMessage& newer);
    // Hands each waiting message to the handler, in order; returns how many.
    int handOutWaiting();

    StartHandler startHandler;
    MessageHandler messageHandler;
    QTimer pollTimer;
    bool draining = false;
    bool paused = false;
};
