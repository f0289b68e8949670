/*
 * Folds log entries one by one into the state needed to seed the session again: a newer status or
 * size replaces the old one, while actions pile up until a screen change removes those of the
 * selected page.
 */
#include "session_copy.h"

#include <algorithm>

void SessionCopy::absorb(const LogEntry& e) {
    if (e.kind == "updateWbStatus") {
        // Remembered here because the page a later screen change clears is taken from the latest
        // status.
        selectedPage_ = selectedPageOfStatus(e.json);
        status_ = e;
    } else if (e.kind == "updateCanvasSize") {
        size_ = e;
    } else if (e.kind == "syncActionData") {
        actions_.push_back(e);
    } else if (e.kind == "changeScreenSource") {
        const std::string page = selectedPage_;
        actions_.erase(std::remove_if(actions_.begin(), actions_.end(),
                                      [&](const LogEntry& a) { return pageOfEnvelope(a.json) == page; }),
                       actions_.end());
    }
}

// The pointers lead into this object, so use them before the next absorb() or clear().
std::vector<const LogEntry*> SessionCopy::inSeedOrder() const {
    std::vector<const LogEntry*> all;
    if (status_) all.push_back(&*status_);
    if (size_) all.push_back(&*size_);
    for (const LogEntry& e : actions_) all.push_back(&e);
    return all;
}

void SessionCopy::clear() {
    selectedPage_.clear();
    status_.reset();
    size_.reset();
    actions_.clear();
}
