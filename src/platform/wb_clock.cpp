/*
 * Answers from an override when one is set, else from the system clock; the setters replace that
 * one shared function.
 */
#include "platform/wb_clock.h"

#include <QDateTime>

namespace {
std::function<qint64()>& overrideClock() {
    static std::function<qint64()> clock;
    return clock;
}
}  // namespace

qint64 WbClock::nowMs() {
    // An empty function tests false, so resetForTest brings the system clock back.
    if (const auto& clock = overrideClock()) {
        return clock();
    }
    return QDateTime::currentMSecsSinceEpoch();
}

void WbClock::setForTest(std::function<qint64()> clock) { overrideClock() = std::move(clock); }

void WbClock::setFixedForTest(qint64 ms) {
    overrideClock() = [ms] { return ms; };
}

void WbClock::resetForTest() { overrideClock() = nullptr; }
