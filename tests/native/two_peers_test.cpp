// Two sessions of the stand-in library, each in a peer process of its own, sharing one loopback
// Redis server: a joiner during a burst and a cut connection lose and double nothing.
#include <gtest/gtest.h>

#include <memory>

#include "native_test_support.h"

namespace {

using nativetest::expectEachOnce;
using nativetest::Peer;
using nativetest::Server;

}  // namespace

TEST(TwoPeers, JoinDuringABurstAndACutLoseAndDoubleNothing) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    redis.cli({"SET", "wb:{s2}:status", R"({"cp":0,"pd":[{"id":"p1"}],"ts":1})"});

    Peer a, b;
    a.start(redis.port, "a", 0);
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    a.command("burst 3000 p1 A");
    b.start(redis.port, "b", 1);  // joins while A is still writing
    ASSERT_TRUE(b.until([&] { return int(b.tags("A-").size()) == 3000; }));
    expectEachOnce(b.tags("A-"), "A-", 3000);
    EXPECT_EQ(a.tags("A-").size(), 0u);  // nothing of its own comes back

    // The laser goes live to the other peer only.
    a.command(R"(laser {"is_active":true})");
    ASSERT_TRUE(b.until([&] { return b.count(R"(event laserPen {"is_active":true})") == 1; }));

    // Cut both: logins refused, links dropped. Both draw meanwhile.
    redis.cli({"CONFIG", "SET", "requirepass", "cut"});
    redis.password = "cut";
    redis.cli({"CLIENT", "KILL", "TYPE", "normal"});
    redis.cli({"CLIENT", "KILL", "TYPE", "pubsub"});
    ASSERT_TRUE(a.until([&] { return a.count("status 3") == 1; }));
    ASSERT_TRUE(b.until([&] { return b.count("status 3") == 1; }));
    a.command("burst 5 p1 CA");
    b.command("burst 5 p1 CB");
    a.until([&] { return a.count("ready") >= 2; });
    b.until([&] { return b.count("ready") >= 1; });

    redis.cli({"CONFIG", "SET", "requirepass", ""});
    redis.password.clear();
    a.command("makesure");
    b.command("makesure");
    ASSERT_TRUE(a.until([&] { return a.tags("CB-").size() == 5; }));
    ASSERT_TRUE(b.until([&] { return b.tags("CA-").size() == 5; }));
    EXPECT_TRUE(a.until([&] { return a.count("status 7") == 2; }));
    expectEachOnce(a.tags("CB-"), "CB-", 5);
    expectEachOnce(b.tags("CA-"), "CA-", 5);
    expectEachOnce(b.tags("A-"), "A-", 3000);

    // The owner closes: the participant hears 99.
    a.command("close");
    ASSERT_TRUE(b.until([&] { return b.count("status 99") == 1; }));
}
