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

void BoardPort::event(const std::string& kind, const std::string& json) const {
    const QuorApi* api = api_.load();
    if (api && port_ && !api->post_event(port_, kind.c_str(), json.c_str(), 0) && !leaving_)
        log("[mars] the board refused " + kind);
}

void BoardPort::history(const std::vector<std::string>& actions, const std::optional<std::string>& status,
                        bool full) const {
    std::vector<const char*> texts;
    texts.reserve(actions.size());
    for (const std::string& a : actions) texts.push_back(a.c_str());
    const MessageContentPair record{texts.data(), int64_t(texts.size()), status ? status->c_str() : nullptr,
                                    full ? 0 : 1};
    const QuorApi* api = api_.load();
    if (api && port_ && !api->post_bytes(port_, reinterpret_cast<const uint8_t*>(&record), sizeof record) &&
        !leaving_)
        log("[mars] the board refused the history");
}

void BoardPort::log(const std::string& line) const {
    const QuorApi* api = api_.load();
    if (api && api->log) api->log(line.c_str());
}
