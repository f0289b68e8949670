/*
 * Runs stored handlers once, on the first cancel.
 */
#include "api/cancel_token.h"

#include <utility>

void CancelToken::cancel() {
    if (cancelled) return;
    cancelled = true;
    // Moved out first, so a handler may call this token again without disturbing the loop.
    auto run = std::move(handlers);
    handlers.clear();
    for (auto& fn : run) {
        if (fn) fn();
    }
}

void CancelToken::onCancel(std::function<void()> fn) {
    if (cancelled) {
        if (fn) fn();
        return;
    }
    handlers.push_back(std::move(fn));
}
