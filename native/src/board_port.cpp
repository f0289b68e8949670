/*
 * Posts to the board through the table and port it gave, and drops a post silently when either is
 * missing or the board is leaving. The lock is held from the check in postable() to the end of the
 * board's call, so leave(), ended() and withdraw() wait for a post under way on another thread.
 * Texts over the size limit are logged instead of sent.
 */
#include "board_port.h"

void BoardPort::setApi(const QuorApi* api) {
    // The size is tested before the function pointers are read, as a shorter table may not hold
    // them. A larger one passes, but the version must match exactly. A refused table also clears
    // an earlier one.
    if (api && (api->size < sizeof(QuorApi) || api->version != QUOR_API_VERSION || !api->post_event ||
                !api->post_status || !api->post_bytes)) {
        api = nullptr;
    }
    std::lock_guard lock(mutex_);
    api_ = api;
}

void BoardPort::withdraw() {
    std::lock_guard lock(mutex_);
    api_ = nullptr;
}

void BoardPort::setPort(int32_t port) {
    std::lock_guard lock(mutex_);
    port_ = port;
}

void BoardPort::leave() {
    std::lock_guard lock(mutex_);
    leaving_ = true;
    ++waysOut_;
}

void BoardPort::ended() {
    std::lock_guard lock(mutex_);
    leaving_ = true;
}

uint64_t BoardPort::waysOut() const {
    std::lock_guard lock(mutex_);
    return waysOut_;
}

void BoardPort::resume(uint64_t waysOutBefore) {
    std::lock_guard lock(mutex_);
    // A session begun at count 1 stays silent if the board has left again since: the count is then
    // 2.
    if (waysOut_ == waysOutBefore) leaving_ = false;
}

// Call with the lock held and use the result before releasing it.
const QuorApi* BoardPort::postable(bool end) const {
    return api_ && port_ && (!leaving_ || end) ? api_ : nullptr;
}

void BoardPort::refused(const std::string& what) const {
    // Read after the post, so a board that leaves from inside the call causes no log line.
    if (!leaving_) log("[mars] the board refused " + what);
}

void BoardPort::status(int64_t code) const {
    std::lock_guard lock(mutex_);
    if (const QuorApi* api = postable(code == 99); api && !api->post_status(port_, code))
        refused("status " + std::to_string(code));
}

namespace {
std::string tooLong(const std::string& what, std::size_t bytes) {
    return "[mars] " + what + " of " + std::to_string(bytes) + " bytes not handed over: more than " +
           std::to_string(QUOR_MAX_RECORD_BYTES) + " bytes";
}
}  // namespace

void BoardPort::event(const std::string& kind, const std::string& json) const {
    if (json.size() > QUOR_MAX_RECORD_BYTES) {
        log(tooLong(kind, json.size()));
        return;
    }
    std::lock_guard lock(mutex_);
    if (const QuorApi* api = postable(); api && !api->post_event(port_, kind.c_str(), json.c_str(), 0))
        refused(kind);
}

void BoardPort::history(const std::vector<std::string>& actions, const std::optional<std::string>& status,
                        bool full) const {
    // A record too long is left out of the history, the rest goes.
    std::vector<const char*> texts;
    // Holds pointers into the caller's strings, which is enough because the board copies them
    // before post_bytes returns.
    texts.reserve(actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].size() > QUOR_MAX_RECORD_BYTES)
            log(tooLong("history record " + std::to_string(i), actions[i].size()));
        else
            texts.push_back(actions[i].c_str());
    }
    const char* update = status ? status->c_str() : nullptr;
    if (status && status->size() > QUOR_MAX_RECORD_BYTES) {
        log(tooLong("the history's status", status->size()));
        update = nullptr;
    }
    const MessageContentPair record{texts.data(), int64_t(texts.size()), update, full ? 0 : 1};
    std::lock_guard lock(mutex_);
    if (const QuorApi* api = postable();
        api && !api->post_bytes(port_, reinterpret_cast<const uint8_t*>(&record), sizeof record))
        refused("the history");
}

void BoardPort::log(const std::string& line) const {
    std::lock_guard lock(mutex_);
    if (api_ && api_->log) api_->log(line.c_str());
}
