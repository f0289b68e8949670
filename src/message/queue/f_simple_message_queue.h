#pragma once

#include <QTimer>
#include <deque>

#include "message/kiv_drawer_message.h"

class FWhiteBoardPainter;

// The painter's drawer-message queue. A new message is merged into the last one while that one
// still waits; the consumer hands out everything waiting (messages posted meanwhile included) and
// only when the queue is empty does it wait 20 ms before it looks again. The pause is the throttle
// that folds pointer-rate input into one drawer step per kind of message.
class FSimpleMessageQueue {
public:
    static constexpr int kPollIntervalMs = 20;

    // `painter` owns the queue and outlives it.
    explicit FSimpleMessageQueue(FWhiteBoardPainter* painter);
    FSimpleMessageQueue(const FSimpleMessageQueue&) = delete;
    FSimpleMessageQueue& operator=(const FSimpleMessageQueue&) = delete;

    std::deque<KIVDrawerMessagePtr> queue;
    // True once startReading has run; never set back.
    bool isReading = false;
    // The message appended last; while `queue` is not empty it is the waiting tail.
    KIVDrawerMessagePtr lastMessage;
    FWhiteBoardPainter* painter;

    void addToQueue(const KIVDrawerMessagePtr& message);
    // Runs the painter's onStart once, then starts the consumer.
    void startReading();
    // One pass of the consumer: hands out every waiting message, then re-arms the 20 ms pause.
    void _loop();

private:
    static void merge(KIVDrawerMessage& waiting, const KIVDrawerMessage& newer);

    QTimer pollTimer;
    bool draining = false;
};
