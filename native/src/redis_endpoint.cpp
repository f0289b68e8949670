/*
 * Takes a server address apart from the outside in: scheme, credentials, path, then host and port.
 * The order matters, because each step cuts off text whose characters would mislead the next.
 */
#include "redis_endpoint.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::string percentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits are checked first, so stoi cannot throw; "p%40s" becomes "p@s", while a
        // stray "%" as in "50%" stays as it is.
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::optional<RedisEndpoint> RedisEndpoint::parse(std::string host) {
    // "host", "host:port", "[v6]:port", optionally behind "redis://" and "user:password@".
    RedisEndpoint out;
    if (host.rfind("redis://", 0) == 0) host = host.substr(8);
    // The last '@' counts, so "u:p@x@db:7000" gives the password "p@x" and the host "db:7000".
    const auto at = host.rfind('@');
    if (at != std::string::npos) {
        const std::string credentials = host.substr(0, at);
        host = host.substr(at + 1);
        // Split before decoding: a colon inside the user name must be written %3A, while the
        // password may hold plain ones.
        const auto colon = credentials.find(':');
        if (colon == std::string::npos) {
            out.user = percentDecoded(credentials);
        } else {
            out.user = percentDecoded(credentials.substr(0, colon));
            out.password = percentDecoded(credentials.substr(colon + 1));
        }
    }
    if (const auto slash = host.find('/'); slash != std::string::npos) host = host.substr(0, slash);
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close != std::string::npos) {
            if (close + 1 < host.size() && host[close + 1] == ':')
                out.port = std::atoi(host.c_str() + close + 2);
            host = host.substr(1, close - 1);
        }
    } else if (std::count(host.begin(), host.end(), ':') == 1) {
        const auto colon = host.find(':');
        out.port = std::atoi(host.c_str() + colon + 1);
        host = host.substr(0, colon);
    }
    // atoi gives 0 for "db:" or "db:abc", so these get the default port, as does 70000.
    if (out.port <= 0 || out.port > 65535) out.port = 6379;
    if (host.empty()) return std::nullopt;
    out.host = host;
    return out;
}
