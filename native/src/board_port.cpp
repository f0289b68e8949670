#include "board_port.h"

void BoardPort::setApi(const QuorApi* api) {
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
    if (waysOut_ == waysOutBefore) leaving_ = false;
}

const QuorApi* BoardPort::postable(bool end) const {
    return api_ && port_ && (!leaving_ || end) ? api_ : nullptr;
}

void BoardPort::refused(const std::string& what) const {
    if (!leaving_) log("[mars] the board refused " + what);
}

void BoardPort::status(int64_t code) const {
    std::lock_guard lock(mutex_);
    if (const QuorApi* api = postable(code == 99); api && !api->post_status(port_, code))
        refused("status " + std::to_string(code));
}

void BoardPort::event(const std::string& kind, const std::string& json) const {
    std::lock_guard lock(mutex_);
    if (const QuorApi* api = postable(); api && !api->post_event(port_, kind.c_str(), json.c_str(), 0))
        refused(kind);
}

void BoardPort::history(const std::vector<std::string>& actions, const std::optional<std::string>& status,
                        bool full) const {
    std::vector<const char*> texts;
    texts.reserve(actions.size());
    for (const std::string& a : actions) texts.push_back(a.c_str());
    const MessageContentPair record{texts.data(), int64_t(texts.size()), status ? status->c_str() : nullptr,
                                    full ? 0 : 1};
    std::lock_guard lock(mutex_);
    if (const QuorApi* api = postable();
        api && !api->post_bytes(port_, reinterpret_cast<const uint8_t*>(&record), sizeof record))
        refused("the history");
}

void BoardPort::log(const std::string& line) const {
    std::lock_guard lock(mutex_);
    if (api_ && api_->log) api_->log(line.c_str());
}
