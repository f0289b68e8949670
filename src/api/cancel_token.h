#pragma once

#include <functional>
#include <memory>
#include <vector>

// Cancels one download: whoever started it registers what cancelling means (abort the request);
// a cancelled download never reports.
class CancelToken {
public:
    void cancel();
    [[nodiscard]] bool isCancelled() const { return cancelled; }
    // Runs at once when already cancelled.
    void onCancel(std::function<void()> fn);

private:
    bool cancelled = false;
    std::vector<std::function<void()>> handlers;
};

using CancelTokenPtr = std::shared_ptr<CancelToken>;
