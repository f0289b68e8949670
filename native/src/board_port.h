#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quor_api.h"

// The board as the library reaches it: the posting table it handed over and the port it
// registered. The worker posts; any thread may withdraw the table (the board may be gone at
// process exit), after which nothing is posted.
class BoardPort {
public:
    // A table we do not understand is never called.
    void setApi(const QuorApi* api);
    void withdraw() { api_.store(nullptr); }
    void setPort(int32_t port) { port_ = port; }
    // On its way out the board may close its port at once: what it refuses then is no news.
    void setLeaving(bool leaving) { leaving_ = leaving; }

    void status(int64_t code) const;
    void event(const std::string& kind, const std::string& json) const;
    // A history (0: full, 1: an increment) with the latest status, if one is stored.
    void history(const std::vector<std::string>& actions, const std::optional<std::string>& status,
                 bool full) const;
    void log(const std::string& line) const;

private:
    std::atomic<const QuorApi*> api_{nullptr};
    int32_t port_ = 0;
    bool leaving_ = false;
};
