#pragma once

#include <optional>
#include <string>
#include <vector>

#include "log_reader.h"

// What the session's log held as this board read it, kept for re-seeding a server that lost the
// session: the latest status and canvas size, and the actions in log order (a screen change drops
// the selected page's earlier actions, as the boards do).
class SessionCopy {
public:
    void absorb(const LogEntry& e);
    [[nodiscard]] const std::string& selectedPage() const { return selectedPage_; }
    // Status, canvas size, then every action in the order the log had them.
    [[nodiscard]] std::vector<const LogEntry*> inSeedOrder() const;
    [[nodiscard]] const std::optional<LogEntry>& status() const { return status_; }
    [[nodiscard]] std::size_t actions() const { return actions_.size(); }
    void clear();

private:
    std::string selectedPage_;
    std::optional<LogEntry> status_, size_;
    std::vector<LogEntry> actions_;
};
