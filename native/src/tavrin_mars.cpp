// The C entry points the board looks up. Each copies its texts, hands the work to the session's
// worker thread and returns; nothing crosses this boundary as an exception.
#include <cstdint>
#include <string>

#include "quor_api.h"
#include "redis_session.h"

#define MARS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// Urgent work (the session's end) cuts short whatever the worker waits for on a server; the way out
// counts its second from when the board called, not from when the worker got to it.
template <typename Fn>
void later(Fn&& fn, bool urgent = false) noexcept {
    try {
        RedisSession& session = RedisSession::instance();
        session.enqueue([&session, fn = std::forward<Fn>(fn)]() mutable { fn(session); }, urgent);
    } catch (...) {
    }
}

// The board's way out begins as it calls, not when the worker gets to it: from the call's return
// the board is told nothing but status 99.
template <typename Fn>
void wayOut(Fn&& fn) noexcept {
    try {
        RedisSession::instance().boardLeaves();
    } catch (...) {
    }
    later(std::forward<Fn>(fn), true);
}

}  // namespace

MARS_EXPORT void setInfoModel(const char* nickName, const char* veskNumber, int32_t role,
                              const char* sessionId, const char* ownerVeskNumber, const char* host) noexcept {
    try {
        later([a = text(nickName), b = text(veskNumber), role, c = text(sessionId), d = text(ownerVeskNumber),
               e = text(host)](RedisSession& s) mutable {
            s.setInfo(std::move(a), std::move(b), role, std::move(c), std::move(d), std::move(e));
        });
    } catch (...) {
    }
}

MARS_EXPORT void setMoreInfo(int32_t a, int32_t b) noexcept {
    later([a, b](RedisSession& s) { s.setMoreInfo(a, b); });
}

MARS_EXPORT int32_t startMarsConnection() noexcept {
    try {
        // A way out the board begins after this call is not undone when the worker gets to it.
        later([ways = RedisSession::instance().waysOut()](RedisSession& s) { s.start(ways); });
    } catch (...) {
    }
    return 0;
}

MARS_EXPORT void changeScreenSource() noexcept {
    later([](RedisSession& s) { s.send("changeScreenSource", ""); });
}

MARS_EXPORT void leaveWhiteboard() noexcept {
    wayOut([at = RedisSession::Clock::now()](RedisSession& s) { s.leave(at); });
}

MARS_EXPORT void closeWhiteboard() noexcept {
    wayOut([at = RedisSession::Clock::now()](RedisSession& s) { s.close(at); });
}

MARS_EXPORT void endMarsConnection() noexcept {
    wayOut([at = RedisSession::Clock::now()](RedisSession& s) { s.end(at); });
}

// The board reaches us only through its port; an observer is accepted and never called.
MARS_EXPORT void setActionContentObserver(void (*)(const char*, const char*)) noexcept {}

MARS_EXPORT void register_quor_port(int32_t port) noexcept {
    later([port](RedisSession& s) { s.setPort(port); });
}

MARS_EXPORT void initialize_quor_api(void* apiData) noexcept {
    const auto* api = static_cast<const QuorApi*>(apiData);
    later([api](RedisSession& s) { s.setApi(api); });
}

MARS_EXPORT void onForeground(int8_t) noexcept {}

MARS_EXPORT void onNetworkChange() noexcept {
    later([](RedisSession& s) { s.networkChanged(); });
}

MARS_EXPORT void makesureLonglinkConnected() noexcept {
    later([](RedisSession& s) { s.ensureConnected(); });
}

MARS_EXPORT void sendAction4RemoteAsync(const char* json) noexcept {
    try {
        later([j = text(json)](RedisSession& s) { s.send("syncActionData", j); });
    } catch (...) {
    }
}

MARS_EXPORT void sendWBStatus4RemoteAsync(const char* json) noexcept {
    try {
        later([j = text(json)](RedisSession& s) { s.send("updateWbStatus", j); });
    } catch (...) {
    }
}

MARS_EXPORT void sendWBCanvasSizeAsync(const char* json) noexcept {
    try {
        later([j = text(json)](RedisSession& s) { s.send("updateCanvasSize", j); });
    } catch (...) {
    }
}

MARS_EXPORT void sendLaserPenAsync(const char* json) noexcept {
    try {
        later([j = text(json)](RedisSession& s) { s.sendLaser(j); });
    } catch (...) {
    }
}
