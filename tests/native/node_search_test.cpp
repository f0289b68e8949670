// The search for the session's node among nodes that take connections and never answer (the
// machine of a lost master that no longer replies, or many such named by a cluster), with the node
// that holds the session a real server: each silent node costs a share of an attempt, an attempt
// stays within its time however many nodes there are, and the holder is found.
#include <gtest/gtest.h>

#if __has_include("node_search.h")
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "native_test_support.h"
#include "node_search.h"
#include "resp_text.h"

namespace {

// A port whose connections the kernel completes and nobody ever reads.
struct SilentNode {
    int fd = -1;
    int port = 0;
    SilentNode() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::listen(fd, 64) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
    }
    ~SilentNode() {
        if (fd >= 0) ::close(fd);
    }
};

// CLUSTER SLOTS naming these ports, all for every slot.
std::string slotsNaming(const std::vector<int>& ports) {
    std::string out = "*1\r\n*" + std::to_string(2 + ports.size()) + "\r\n:0\r\n:16383\r\n";
    for (int port : ports) out += "*2\r\n$9\r\n127.0.0.1\r\n:" + std::to_string(port) + "\r\n";
    return out;
}

}  // namespace

TEST(NodeSearch, NodesThatNeverAnswerCostTheirShareAndTheHolderIsFound) {
    nativetest::Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    struct Case {
        const char* what;
        int silent;        // named before the holder; the first is the node last used and the seed
        int mostAttempts;  // until the holder is found
    };
    const std::vector<Case> cases{
        {"the node last used no longer answers", 1, 1},
        {"fifteen nodes named before the holder never answer", 15, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<SilentNode>> silent;
        std::vector<int> named;
        for (int i = 0; i < c.silent; ++i) {
            silent.push_back(std::make_unique<SilentNode>());
            ASSERT_GT(silent.back()->port, 0);
            named.push_back(silent.back()->port);
        }
        named.push_back(redis.port);
        SessionRoute route;
        route.reset(RedisEndpoint{"127.0.0.1", named.front()});
        route.settle(RedisEndpoint{"127.0.0.1", named.front()});
        ASSERT_TRUE(route.learn(nativetest::resp(slotsNaming(named))));
        SessionMember member;
        member.set("n", 0, "search");
        RedisLink link;
        NodeSearch search(link, route, member);

        int attempts = 0;
        bool found = false;
        while (!found && attempts < c.mostAttempts) {
            ++attempts;
            QElapsedTimer timer;
            timer.start();
            found = !search.find(RedisClock::now() + std::chrono::milliseconds(SessionCourse::kLinkMs));
            // An attempt keeps to its time, whatever the nodes do.
            EXPECT_LT(timer.elapsed(), SessionCourse::kLinkMs + 1500) << "attempt " << attempts;
        }
        ASSERT_TRUE(found) << "not found in " << attempts << " attempts";
        EXPECT_EQ(route.node()->port, redis.port);
        EXPECT_TRUE(link.ok());
    }
}
#endif
