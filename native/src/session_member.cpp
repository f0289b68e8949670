/*
 * Holds this board's identity in the session and builds from it the Redis keys and the names of
 * its links. The client id is drawn once at construction, while set() supplies the number, role
 * and session id that key() and linkName() rely on.
 */
#include "session_member.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

std::string nameSafe(const std::string& s) {
    std::string out;
    for (char c : s) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    // An empty name becomes "anon", a long one is cut to 32 characters.
    return out.empty() ? "anon" : out.substr(0, 32);
}

}  // namespace

SessionMember::SessionMember() : clientId_(randomId()) {
    // atoi() gives 0 for text that is no number, which max() lifts to 1.
    if (const char* v = std::getenv("TAVRIN_MARS_VERSION")) version_ = std::max(1, std::atoi(v));
}

void SessionMember::set(std::string number, int32_t role, std::string sessionId) {
    number_ = std::move(number);
    role_ = role;
    sessionId_ = std::move(sessionId);
}

std::string SessionMember::key(std::string_view suffix) const {
    return "wb:{" + sessionId_ + "}:" + std::string(suffix);
}

std::string SessionMember::linkName(const char* role) const {
    return "wb-" + nameSafe(number_) + "-" + clientId_.substr(0, 8) + "-" + role;
}

std::string SessionMember::randomId() {
    std::random_device device;
    std::mt19937_64 gen((uint64_t(device()) << 32) ^ device() ^
                        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Sixteen padded hex digits and the terminating zero, so linkName() can count on its first 8.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
    return buf;
}
