#pragma once

#include <QtGlobal>
#include <functional>

// Wall-clock milliseconds since the epoch. Ids, the name-label throttle and the checker read the
// time through here so tests can pin it.
class WbClock {
public:
    [[nodiscard]] static qint64 nowMs();

    // Replaces the clock until resetForTest; a null function restores the system clock.
    static void setForTest(std::function<qint64()> clock);
    // Convenience for tests: the clock answers `ms` until changed.
    static void setFixedForTest(qint64 ms);
    static void resetForTest();
};
