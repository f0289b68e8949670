#pragma once

// A server that answers wrongly, for the tests: a RESP proxy on a loopback port in front of a
// real Redis server that passes everything through except the replies its rules break.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nativetest {

class RespProxy {
public:
    enum class Break {
        replace,    // the reply is replaced by `text`
        cut,        // half the reply, then the connection closes
        endless,    // the reply's first byte, then a byte now and then, never the end
        oversized,  // a bulk string of 2 GiB announced and streamed
        unasked,    // the reply, then `text` as a reply nobody asked for
        silent,     // nothing, then or ever after: a machine that stopped answering
    };
    struct Rule {
        std::function<bool(const std::vector<std::string>& command)> match;
        Break how = Break::replace;
        std::string text;
        int times = 1;  // how many replies it breaks; -1: all
    };

    explicit RespProxy(int serverPort);
    ~RespProxy();
    RespProxy(const RespProxy&) = delete;
    RespProxy& operator=(const RespProxy&) = delete;

    [[nodiscard]] bool ok() const { return listen_ >= 0; }
    [[nodiscard]] int port() const { return port_; }
    void add(Rule rule);
    // Every rule is gone: replies pass again on the links made from now on.
    void clear();
    // A server gone away: while down every link is closed and new ones are closed at once.
    void setDown(bool down) { down_ = down; }
    // How many commands named `name` (upper case) clients sent.
    [[nodiscard]] int count(const std::string& name) const;
    [[nodiscard]] int connections() const { return connections_; }

    // A rule's match on the command's name (and its first argument, when given).
    static std::function<bool(const std::vector<std::string>&)> named(std::string name, std::string arg = {});
    static std::function<bool(const std::vector<std::string>&)> any();

private:
    struct Link;
    void run();
    void pass(Link& link);

    int serverPort_;
    int listen_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> down_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<Rule> rules_;
    std::vector<std::pair<std::string, int>> counts_;
    std::thread thread_;
};

}  // namespace nativetest
