// Sessions that outlive what happens to their server: a server that restarts empty is re-seeded by
// the boards, a long session is never trimmed, and records cut off mid-write arrive exactly once.
#include <gtest/gtest.h>

#include "native_test_support.h"

namespace {

using nativetest::expectEachOnce;
using nativetest::logTags;
using nativetest::Peer;
using nativetest::Server;

}  // namespace

TEST(DurableSession, AServerRestartedEmptyIsReseededAndALateJoinerSeesWhatTheBoardsShow) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    Peer a, b;
    a.start(redis.port, "a", 0, "rs");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    a.command(R"(send status {"cp":0,"pd":[{"id":"p1"}],"ts":1})");
    a.command("burst 50 p1 A");
    b.start(redis.port, "b", 1, "rs");
    ASSERT_TRUE(b.until([&] { return b.tags("A-").size() == 50; }));
    b.command("burst 30 p1 B");
    ASSERT_TRUE(a.until([&] { return a.tags("B-").size() == 30; }));

    // Gone with its files, back empty on the same port; B draws while it is away.
    redis.kill();
    ASSERT_TRUE(b.until([&] { return b.count("status 3") == 1; }));
    b.command("burst 10 p1 C");
    ASSERT_TRUE(redis.start());
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 2; }, 20000));
    ASSERT_TRUE(b.until([&] { return b.count("status 7") == 2; }, 20000));
    ASSERT_TRUE(a.until([&] { return a.tags("C-").size() == 10; }));
    EXPECT_TRUE(a.errors.contains("re-seeded the session with 80 action(s) and the status") ||
                b.errors.contains("re-seeded the session with 80 action(s) and the status"))
        << a.errors.toStdString() << b.errors.toStdString();

    Peer c;
    c.start(redis.port, "c", 1, "rs");
    ASSERT_TRUE(c.until([&] { return c.count("status 7") == 1; }));
    expectEachOnce(c.tags("A-"), "A-", 50);
    expectEachOnce(c.tags("B-"), "B-", 30);
    expectEachOnce(c.tags("C-"), "C-", 10);
    EXPECT_EQ(c.count(R"(update {"cp":0,"pd":[{"id":"p1"}],"ts":1})"), 1);
    // The boards that were there got nothing twice.
    expectEachOnce(a.tags("C-"), "C-", 10);
    EXPECT_EQ(b.tags("A-").size(), 50u);
    expectEachOnce(b.tags("A-"), "A-", 50);
}

TEST(DurableSession, AfterAnotherBoardReseededABoardReadsTheNewLogWhateverItsIds) {
    // The new log's ids may all lie before the old log's (a replacement server whose clock runs
    // behind): what another board wrote after re-seeding must still arrive.
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    Peer a;
    a.start(redis.port, "a", 1, "skew");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    a.command("burst 5 p1 A");
    ASSERT_TRUE(testsupport::waitUntil([&] { return redis.cli({"XLEN", "wb:{skew}:log"}).toInt() == 5; }));

    // Back empty and refusing A for a while, so the other board's seed is in place first.
    redis.kill();
    ASSERT_TRUE(a.until([&] { return a.count("status 3") == 1; }));
    redis.password = "pw";
    ASSERT_TRUE(redis.start({"--requirepass", "pw"}));
    for (const QStringList& write :
         {QStringList{"XADD", "wb:{skew}:log", "1-0", "from", "z", "seq", "1", "kind", "syncActionData",
                      "json", R"({"a_cp_id":"p1","n":"A-0"})"},
          QStringList{"SET", "wb:{skew}:epoch", "e2"}, QStringList{"SET", "wb:{skew}:seeded", "e2 1-0"},
          QStringList{"XADD", "wb:{skew}:log", "2-0", "from", "z", "seq", "2", "kind", "syncActionData",
                      "json", R"({"a_cp_id":"p1","n":"Z-0"})"}})
        ASSERT_FALSE(redis.cli(write).isEmpty());
    redis.cli({"CONFIG", "SET", "requirepass", ""});
    redis.password.clear();

    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 2; }, 20000)) << a.errors.toStdString();
    EXPECT_TRUE(a.until([&] { return a.tags("Z-").size() == 1; })) << a.errors.toStdString();
    EXPECT_TRUE(a.errors.contains("another board re-seeded it")) << a.errors.toStdString();
}

TEST(DurableSession, RecordsCutOffMidWriteReachTheLogExactlyOnce) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    Peer a;
    a.start(redis.port, "a", 0, "cut");
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
    a.command("burst 20000 p1 A");
    // Every link of the writer dropped while its records are on the way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return redis.cli({"XLEN", "wb:{cut}:log"}).toInt() > 2000; }));
    redis.cli({"CLIENT", "KILL", "TYPE", "normal"});
    // The writer meets the closed links while it is still writing the burst.
    ASSERT_TRUE(a.until([&] { return a.count("status 7") == 2; }, 20000))
        << "statuses 3/2/7: " << a.count("status 3") << "/" << a.count("status 2") << "/"
        << a.count("status 7") << ", peer " << (a.process.state() == QProcess::Running ? "running" : "gone")
        << " (exit " << a.process.exitCode() << ") " << a.errors.toStdString();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return redis.cli({"XLEN", "wb:{cut}:log"}).toInt() >= 20000;
        },
        20000));
    testsupport::waitUntil([] { return false; }, 500);  // nothing more comes after
    const auto tags = logTags(redis, "cut");
    int doubled = 0, missing = 0;
    for (int i = 0; i < 20000; ++i) {
        const auto it = tags.find("A-" + QString::number(i));
        if (it == tags.end())
            ++missing;
        else if (it->second > 1)
            ++doubled;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(doubled, 0);
}

TEST(DurableSession, ALongSessionIsNeverTrimmedAndALateJoinerGetsAllOfIt) {
#ifdef WB_SANITIZE_BUILD
    const int n = 30000;
#else
    const int n = 300000;
#endif
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    {
        Peer a;
        a.start(redis.port, "a", 0, "long");
        ASSERT_TRUE(a.until([&] { return a.count("status 7") == 1; }));
        a.command(R"(send status {"cp":0,"pd":[{"id":"p1"}],"ts":1})");
        a.command(QString("burst %1 p1 L").arg(n));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return redis.cli({"XLEN", "wb:{long}:log"}).toInt() == n + 1;
            },
            120000));
    }
    Peer late;
    late.start(redis.port, "z", 1, "long");
    ASSERT_TRUE(late.until([&] { return late.count("status 7") == 1; }, 120000));
    EXPECT_EQ(late.count(QString("history 0 %1").arg(n)), 1);
    EXPECT_EQ(int(late.lines.filter("item ").size()), n);
    EXPECT_EQ(redis.cli({"XLEN", "wb:{long}:log"}).toInt(), n + 1);
}
