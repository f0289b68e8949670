/*
 * One background thread relays RESP traffic between loopback clients and a real server, and can
 * spoil chosen replies on the way. Each accepted client gets its own connection to the server;
 * bytes from either side gather in buffers until a whole frame is there. Commands are queued as
 * they go out, and each reply takes the oldest queued command, which the rules are matched
 * against. Rules and counts are shared with the test's thread under one mutex, while stop, down
 * and the connection count are atomics. Links belong to the relay thread alone and close their
 * sockets when dropped.
 */
#include "resp_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>

namespace nativetest {

namespace {

using Clock = std::chrono::steady_clock;

// The length of the first complete RESP frame in `buf` from `at`, 0 while incomplete.
std::size_t frame(const std::string& buf, std::size_t at) {
    const auto eol = buf.find("\r\n", at);
    if (eol == std::string::npos || at >= buf.size()) return 0;
    const long long n = std::atoll(buf.c_str() + at + 1);
    std::size_t end = eol + 2;
    switch (buf[at]) {
        case '$':
            // A null bulk string, "$-1\r\n", has no body, so the frame is its 5 header bytes.
            if (n < 0) return end - at;
            // The body and its closing CRLF must both be there: for "$3\r\nfoo\r\n" the header
            // ends at 4, so 4 + 3 + 2 = 9 bytes are needed and 9 is returned.
            return buf.size() >= end + std::size_t(n) + 2 ? end + std::size_t(n) + 2 - at : 0;
        case '*':
            for (long long i = 0; i < n; ++i) {
                // Elements may be arrays themselves, hence the recursion. One incomplete element
                // makes the whole array incomplete, and the next call measures it again from its
                // start.
                const std::size_t len = frame(buf, end);
                if (!len) return 0;
                end += len;
            }
            return end - at;
        default:
            return end - at;
    }
}

// The words of a client's command frame.
std::vector<std::string> words(const std::string& f) {
    std::vector<std::string> out;
    std::size_t at = f.find("\r\n");
    // `at` stands on the CRLF before the next "$" header. For "*1\r\n$4\r\nPING\r\n" it starts at
    // 2, the word is read from 8, and `at` moves to 12, where no header follows and the loop ends.
    while (at != std::string::npos && at + 2 < f.size() && f[at + 2] == '$') {
        const std::size_t len = std::size_t(std::atoll(f.c_str() + at + 3));
        const std::size_t start = f.find("\r\n", at + 2) + 2;
        out.push_back(f.substr(start, len));
        at = start + len;
    }
    // Only the command name is folded to upper case; arguments keep the client's spelling.
    if (!out.empty()) std::transform(out[0].begin(), out[0].end(), out[0].begin(), ::toupper);
    return out;
}

bool sendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error here, where SIGPIPE would by
        // default end the test process.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

struct RespProxy::Link {
    int client = -1, server = -1;
    std::string fromClient, fromServer;
    // Commands sent on whose replies have not come yet, oldest first. The pairing holds because
    // the server answers a connection in order.
    std::deque<std::vector<std::string>> asked;
    bool dead = false;
    // A reply being dribbled or streamed for ever: nothing after it reaches the client.
    enum class Stall { none, endless, oversized, silent } stall = Stall::none;
    Clock::time_point nextDrip{};
    ~Link() {
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
    }
};

// Both `name` and `arg` must be given in upper case, since they are compared with upper-cased
// words.
std::function<bool(const std::vector<std::string>&)> RespProxy::named(std::string name, std::string arg) {
    return [name, arg](const std::vector<std::string>& c) {
        if (c.empty() || c[0] != name) return false;
        if (arg.empty()) return true;
        if (c.size() < 2) return false;
        std::string a = c[1];
        std::transform(a.begin(), a.end(), a.begin(), ::toupper);
        return a == arg;
    };
}

std::function<bool(const std::vector<std::string>&)> RespProxy::any() {
    return [](const std::vector<std::string>&) { return true; };
}

RespProxy::RespProxy(int serverPort) : serverPort_(serverPort) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    // The port is left at 0, so the kernel picks a free one and getsockname reads it back.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_, 64) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe(wake_) != 0) {
        if (listen_ >= 0) ::close(listen_);
        // A listener of -1 is what makes ok() false; no thread is started then.
        listen_ = -1;
        return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
}

RespProxy::~RespProxy() {
    stop_ = true;
    // The byte wakes the relay thread from its poll. The join must come before the closes, as the
    // thread still uses these descriptors.
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    for (int fd : {listen_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

void RespProxy::add(Rule rule) {
    std::lock_guard lock(mutex_);
    // Order counts: the first matching rule with uses left is applied.
    rules_.push_back(std::move(rule));
}

void RespProxy::clear() {
    std::lock_guard lock(mutex_);
    // A stall is kept in the link, not in the rule, so a link already stalled stays so.
    rules_.clear();
}

int RespProxy::count(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const auto& [n, c] : counts_)
        if (n == name) return c;
    return 0;
}

void RespProxy::pass(Link& link) {
    // Commands pass unchanged; each is remembered, so that its reply can be judged.
    for (std::size_t len; (len = frame(link.fromClient, 0)) > 0;) {
        const std::string f = link.fromClient.substr(0, len);
        link.fromClient.erase(0, len);
        auto w = words(f);
        {
            std::lock_guard lock(mutex_);
            auto it = std::find_if(counts_.begin(), counts_.end(), [&](auto& p) { return p.first == w[0]; });
            if (it == counts_.end())
                counts_.emplace_back(w.empty() ? "" : w[0], 1);
            else
                ++it->second;
        }
        link.asked.push_back(std::move(w));
        if (!sendAll(link.server, f)) link.dead = true;
    }
    for (std::size_t len; link.stall == Link::Stall::none && (len = frame(link.fromServer, 0)) > 0;) {
        std::string reply = link.fromServer.substr(0, len);
        link.fromServer.erase(0, len);
        std::vector<std::string> command;
        // A reply with no command waiting, such as a message pushed to a subscriber, leaves
        // `command` empty and passes unbroken.
        if (!link.asked.empty()) {
            command = std::move(link.asked.front());
            link.asked.pop_front();
        }
        // A copy: the test may add or clear rules meanwhile.
        std::optional<Rule> rule;
        {
            // The match runs with the mutex held, on the relay thread, so it must not call add,
            // clear or count on this proxy.
            std::lock_guard lock(mutex_);
            for (Rule& r : rules_)
                if (r.times != 0 && !command.empty() && r.match(command)) {
                    // The use is taken from the stored rule, not the copy: 1 becomes 0 and the
                    // rule is skipped from then on, while -1 is never lowered.
                    if (r.times > 0) --r.times;
                    rule = r;
                    break;
                }
        }
        if (!rule) {
            if (!sendAll(link.client, reply)) link.dead = true;
            continue;
        }
        switch (rule->how) {
            case Break::replace:
                if (!sendAll(link.client, rule->text)) link.dead = true;
                break;
            case Break::unasked:
                if (!sendAll(link.client, reply + rule->text)) link.dead = true;
                break;
            case Break::cut:
                // For "+OK\r\n" the client gets 2 of 5 bytes, "+O"; run() then drops the link,
                // which closes both sockets.
                sendAll(link.client, reply.substr(0, reply.size() / 2));
                link.dead = true;
                return;
            case Break::endless:
                sendAll(link.client, reply.substr(0, 1));
                link.stall = Link::Stall::endless;
                link.nextDrip = Clock::now();
                return;
            case Break::oversized:
                sendAll(link.client, "$2147483648\r\n");
                link.stall = Link::Stall::oversized;
                return;
            case Break::silent:
                link.stall = Link::Stall::silent;
                return;
        }
    }
}

void RespProxy::run() {
    std::vector<std::unique_ptr<Link>> links;
    char buf[65536];
    while (!stop_) {
        // Slot 0 is the wake pipe and slot 1 the listener, so link i has its client at 2 + 2i and
        // its server at 3 + 2i.
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
        for (auto& l : links) {
            fds.push_back({l->client, POLLIN, 0});
            fds.push_back({l->server, POLLIN, 0});
        }
        ::poll(fds.data(), fds.size(), 20);
        const std::size_t polled = links.size();  // a link accepted now is polled next round
        if (fds[1].revents & POLLIN) {
            const int client = ::accept(listen_, nullptr, nullptr);
            if (client >= 0 && down_) {
                ::close(client);
            } else if (client >= 0) {
                auto link = std::make_unique<Link>();
                link->client = client;
                link->server = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in addr{};
                addr.sin_family = AF_INET;
                addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                addr.sin_port = htons(uint16_t(serverPort_));
                // If the server can't be reached, the link is destroyed at the end of this block
                // and the client is closed with it.
                if (::connect(link->server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                    ++connections_;
                    links.push_back(std::move(link));
                }
            }
        }
        for (std::size_t i = 0; i < polled; ++i) {
            Link& l = *links[i];
            if (down_) {
                l.dead = true;
                continue;
            }
            const short fromClient = fds[2 + 2 * i].revents, fromServer = fds[3 + 2 * i].revents;
            // Any event counts, not just POLLIN: a hangup or error shows up as a recv of 0 or
            // less.
            if (fromClient) {
                const ssize_t n = ::recv(l.client, buf, sizeof buf, 0);
                if (n <= 0)
                    l.dead = true;
                else
                    l.fromClient.append(buf, std::size_t(n));
            }
            if (fromServer) {
                const ssize_t n = ::recv(l.server, buf, sizeof buf, 0);
                if (n <= 0)
                    l.dead = true;
                else
                    l.fromServer.append(buf, std::size_t(n));
            }
            if (!l.dead) pass(l);
            if (l.stall == Link::Stall::endless && Clock::now() >= l.nextDrip) {
                if (!sendAll(l.client, "x")) l.dead = true;
                l.nextDrip = Clock::now() + std::chrono::milliseconds(300);
            } else if (l.stall == Link::Stall::oversized) {
                // As fast as the client takes it, in pieces, until it hangs up.
                const std::string chunk(1 << 16, 'x');
                pollfd p{l.client, POLLOUT, 0};
                // Neither the poll nor the send waits, because this thread serves every other link
                // too.
                if (::poll(&p, 1, 0) > 0 &&
                    ::send(l.client, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                    errno != EAGAIN)
                    l.dead = true;
            }
        }
        // Dead links are removed only after the loop, so that indexes keep matching the polled
        // slots.
        links.erase(std::remove_if(links.begin(), links.end(), [](auto& l) { return l->dead; }), links.end());
    }
}

}  // namespace nativetest
