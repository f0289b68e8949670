#pragma once

#include <optional>
#include <string>

// Where a server is and who we are to it.
struct RedisEndpoint {
    std::string host;
    int port = 6379;
    std::string user;      // empty: the default user
    std::string password;  // empty with no user: no AUTH

    bool operator==(const RedisEndpoint& o) const { return host == o.host && port == o.port; }
    [[nodiscard]] std::string address() const { return host + ":" + std::to_string(port); }
    // Who logs in, for a log line: never the password.
    [[nodiscard]] std::string userName() const { return user.empty() ? std::string("default") : user; }

    // "[redis://][user[:password]@]host[:port]"; nullopt when no host is given.
    static std::optional<RedisEndpoint> parse(std::string text);
};
