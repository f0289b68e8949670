#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "quor_api.h"

// The board as the library reaches it: the posting table it handed over and the port it
// registered. The worker posts; the board's own thread begins its way out as it calls, and any
// thread may withdraw the table (the board may be gone at process exit). Each post is checked and
// made under one lock with those two, so once the board's call to leave, close or end has returned
// it is told nothing but status 99, and once the table is withdrawn nothing at all.
class BoardPort {
public:
    // A table we do not understand is never called.
    void setApi(const QuorApi* api);
    void withdraw();
    void setPort(int32_t port);
    // The board's way out, on its thread as it calls: nothing more is posted but status 99, and
    // nothing it refuses is news (it may close its port at once).
    void leave();
    // The session ended without the board asking (the owner closed the whiteboard): the same, and
    // no way out of the board's own.
    void ended();
    // How many ways out the board has begun. A session it started after that many is posted to
    // again, unless it has begun another way out since.
    [[nodiscard]] uint64_t waysOut() const;
    void resume(uint64_t waysOutBefore);

    void status(int64_t code) const;
    void event(const std::string& kind, const std::string& json) const;
    // A history (0: full, 1: an increment) with the latest status, if one is stored.
    void history(const std::vector<std::string>& actions, const std::optional<std::string>& status,
                 bool full) const;
    void log(const std::string& line) const;

private:
    // The table to post to, or none on the way out (status 99 excepted) or without a table or port.
    [[nodiscard]] const QuorApi* postable(bool end = false) const;
    void refused(const std::string& what) const;

    // Recursive: a board that calls back into the library from a post must not lock itself out.
    mutable std::recursive_mutex mutex_;
    const QuorApi* api_ = nullptr;
    int32_t port_ = 0;
    bool leaving_ = false;
    uint64_t waysOut_ = 0;
};
