/*
 * Posts `fn` to the event loop of `context`'s thread instead of calling it directly.
 */
#include "platform/run_later.h"

#include <QMetaObject>

void runLater(QObject* context, std::function<void()> fn) {
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}
