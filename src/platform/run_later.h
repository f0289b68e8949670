#pragma once

#include <QObject>

#include <functional>

// "Run after the current step": a queued call on the GUI thread's event loop. The call is dropped
// when `context` is destroyed first.
void runLater(QObject* context, std::function<void()> fn);
