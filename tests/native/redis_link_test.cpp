// One connection of the network library, on its own: a link the server closed fails where it is
// used and never takes the process with it.
#include <gtest/gtest.h>

// Only where the library is built (it needs hiredis).
#if __has_include("redis_link.h")
#include <signal.h>

#include "native_test_support.h"
#include "redis_link.h"

using nativetest::Server;

// A bound set inside another (a link connected while the session leaves) never outlasts the outer
// one, and the outer one holds again after it.
TEST(RedisLink, AnInnerTimeLimitNeverExtendsTheOuterOne) {
    const auto now = RedisClock::now();
    ASSERT_FALSE(RedisLink::limit());
    {
        RedisLink::Limit outer(now + std::chrono::seconds(1));
        {
            RedisLink::Limit inner(now + std::chrono::seconds(5));
            EXPECT_EQ(RedisLink::limit(), now + std::chrono::seconds(1));
        }
        {
            RedisLink::Limit inner(now + std::chrono::milliseconds(200));
            EXPECT_EQ(RedisLink::limit(), now + std::chrono::milliseconds(200));
        }
        EXPECT_EQ(RedisLink::limit(), now + std::chrono::seconds(1));
    }
    EXPECT_FALSE(RedisLink::limit());
}

TEST(RedisLink, WritesToALinkTheServerClosedFailWithoutEndingTheProcess) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    // For each way a write reaches the socket: a pipelined push, and a command awaiting its reply.
    for (const bool throughReply : {false, true}) {
        SCOPED_TRACE(throughReply ? "a command" : "pushed");
        RedisLink link;
        ASSERT_EQ(link.connect({"127.0.0.1", redis.port}, "closed-link",
                               RedisClock::now() + std::chrono::seconds(3)),
                  RedisLink::Login::ok);
        redis.cli({"CLIENT", "KILL", "TYPE", "normal"});
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !redis.cli({"CLIENT", "LIST"}).contains("closed-link");
        }));
        // The first write after the close still leaves; the server's reset makes a later one fail.
        const std::string value(16 * 1024, 'x');
        for (int i = 0; i < 50 && link.ok(); ++i) {
            if (throughReply) {
                (void)link.command({"SET", "k", value});
            } else if (link.append({"SET", "k", value}, 1)) {
                (void)link.push();
            }
            testsupport::waitUntil([] { return false; }, 20);
        }
        EXPECT_FALSE(link.ok());
        EXPECT_FALSE(link.error().empty());
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "a broken pipe signal was left waiting";
    }
}

#endif
