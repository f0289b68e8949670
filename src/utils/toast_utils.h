#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "utils/timer_source.h"

class QWidget;
class ToastView;

// The one connection toast of the board: shown for 3 s over the screen; a repeat while it shows
// keeps the one toast and restarts its 3 s.
class ToastUtils {
public:
    static constexpr int kDurationMs = 3000;

    // Shows "服务器连接失败" over `context` (the screen's top widget).
    static void showToast(QWidget* context);

    [[nodiscard]] static bool isToastShown();
    [[nodiscard]] static ToastView* toastEntry();

    // Replaces the timers (tests); null restores the standard ones.
    static void setTimerSourceForTest(TimerSource* timers);
    // Removes the toast at once (tests).
    static void resetForTest();

private:
    static void removeEntry();

    static inline QPointer<ToastView> overlayEntry_;
    static inline bool isShown_ = false;
    static inline std::unique_ptr<TimerHandle> timer_;
    static inline TimerSource* timers_ = nullptr;
};
