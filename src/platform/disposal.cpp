#include "platform/disposal.h"

#include <QThreadPool>

void Disposal::run(std::function<void()> free) {
    static QThreadPool* const pool = [] {
        // Never destroyed: a free still queued at the process's end is the system's to reclaim.
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    pool->start(std::move(free));
}
