/*
 * Picks the scheduler in force, an installed one or else a Qt one built on first use, and guards
 * task calls against exceptions.
 */
#include "platform/scheduler.h"

#include <exception>

#include "platform/qt_scheduler.h"
#include "platform/wb_log.h"

namespace {
Scheduler*& installed() {
    static Scheduler* scheduler = nullptr;
    return scheduler;
}
}  // namespace

Scheduler::~Scheduler() = default;

Scheduler& Scheduler::instance() {
    // Looked up on each call: a reference kept from before setInstance still names the earlier
    // scheduler.
    if (Scheduler* s = installed()) return *s;
    // Never destroyed: its timers must not outlive the application object at exit.
    static QtScheduler* qtScheduler = new QtScheduler;
    return *qtScheduler;
}

void Scheduler::setInstance(Scheduler* scheduler) { installed() = scheduler; }

void Scheduler::runGuarded(const Task& task) {
    if (!task) return;
    try {
        task();
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("---f scheduled task failed: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        WbLog::log("---f scheduled task failed");
    }
}
