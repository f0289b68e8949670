#include "board_port.h"

void BoardPort::setApi(const QuorApi* api) {
    if (api && (api->size < sizeof(QuorApi) || api->version != QUOR_API_VERSION || !api->post_event ||
                !api->post_status || !api->post_bytes)) {
        api = nullptr;
    }
    api_.store(api);
}

void BoardPort::status(int64_t code) const {
    const QuorApi* api = api_.load();
    if (api && port_ && !api->post_status(port_, code) && !leaving_)
        log("[mars] the board refused status " + std::to_string(code));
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
    const QuorApi* api = api_.load();
    if (api && port_ && !api->post_event(port_, kind.c_str(), json.c_str(), 0) && !leaving_)
        log("[mars] the board refused " + kind);
}

void BoardPort::history(const std::vector<std::string>& actions, const std::optional<std::string>& status,
                        bool full) const {
    // A record too long is left out of the history, the rest goes.
    std::vector<const char*> texts;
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
    const QuorApi* api = api_.load();
    if (api && port_ && !api->post_bytes(port_, reinterpret_cast<const uint8_t*>(&record), sizeof record) &&
        !leaving_)
        log("[mars] the board refused the history");
}

void BoardPort::log(const std::string& line) const {
    const QuorApi* api = api_.load();
    if (api && api->log) api->log(line.c_str());
}
