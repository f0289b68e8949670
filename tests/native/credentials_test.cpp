// Credentials and who may end a session: a refused login or forbidden keys are a clear log line
// and status 4 (never the password in the log); a close notice counts only from the owner.
#include <gtest/gtest.h>

#include "native_test_support.h"

using nativetest::Peer;
using nativetest::Server;

TEST(Credentials, RefusalsAreToldClearlyAndAnAllowedUserJoins) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    // docs/operations.md's user for boards: the session keys and channels only, nothing of the server's own.
    redis.cli({"ACL", "SETUSER", "board", "on", ">s3cret", "resetkeys", "~wb:*", "resetchannels", "&wb:*",
               "+@all", "-@dangerous", "-@admin", "+info"});
    redis.cli({"ACL", "SETUSER", "elsewhere", "on", ">other-pw", "~other:*", "&wb:*", "+@all"});
    redis.cli({"CONFIG", "SET", "requirepass", "admin-pw"});
    redis.password = "admin-pw";
    const QString at = QString("@127.0.0.1:%1").arg(redis.port);
    struct Case {
        QString host, logLine, secret;
    };
    const std::vector<Case> refused{
        {"redis://board:wrong-pw" + at, "refused the login of user 'board'", "wrong-pw"},
        {"redis://" + at.mid(1), "refused the login of user 'default'", ""},
        {"redis://elsewhere:other-pw" + at, "refuses user 'elsewhere' the session's keys", "other-pw"},
    };
    for (const Case& c : refused) {
        Peer p;
        p.startAt(c.host, "x", 1, "cred");
        ASSERT_TRUE(p.until([&] { return p.count("status 4") == 1; })) << c.host.toStdString();
        p.until([&] { return p.errors.contains(c.logLine); });
        EXPECT_TRUE(p.errors.contains(c.logLine)) << p.errors.toStdString();
        if (!c.secret.isEmpty()) {
            EXPECT_FALSE(p.errors.contains(c.secret));
        }
        // Still a working library: sends are kept, nothing crashes.
        p.command(R"(send action {"n":"kept"})");
        EXPECT_TRUE(p.until([&] { return p.count("ready") == 1; }));
        EXPECT_EQ(p.count("status 7"), 0);
    }
    Peer ok;
    ok.startAt("redis://board:s3cret" + at, "y", 0, "cred");
    ASSERT_TRUE(ok.until([&] { return ok.count("status 7") == 1; }));
    ok.command(R"(send action {"n":"in"})");
    EXPECT_TRUE(testsupport::waitUntil([&] { return redis.cli({"XLEN", "wb:{cred}:log"}) == "1"; }));
}

TEST(Credentials, OnlyTheOwnersConnectionCanCloseTheSession) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    Peer owner, b;
    owner.start(redis.port, "o", 0, "cl");
    ASSERT_TRUE(owner.until([&] { return owner.count("status 7") == 1; }));
    b.start(redis.port, "b", 1, "cl");
    ASSERT_TRUE(b.until([&] { return b.count("status 7") == 1; }));
    // Forged: another client id, and none at all.
    redis.cli({"PUBLISH", "wb:{cl}:notice", R"({"from":"intruder","kind":"close","json":""})"});
    redis.cli({"PUBLISH", "wb:{cl}:notice", R"({"kind":"close","json":""})"});
    ASSERT_TRUE(b.until([&] { return b.errors.count("which is not the owner's connection: ignored") == 2; }))
        << b.errors.toStdString();
    b.command(R"(send action {"a_cp_id":"p1","n":"after-forgery"})");
    ASSERT_TRUE(owner.until([&] { return owner.tags("after-forgery").size() == 1; }));
    EXPECT_EQ(b.count("status 99"), 0);

    owner.command("close");
    ASSERT_TRUE(b.until([&] { return b.count("status 99") == 1; }));
}

namespace {

// docs/operations.md's least ACL for the boards: the session's keys and channel, and exactly the
// commands the library sends (HELLO and AUTH every user may send).
QStringList leastAcl(const QString& user, const QString& password, bool withEval = true) {
    QStringList acl{"ACL",   "SETUSER",       user,    "on",   ">" + password, "resetkeys",
                    "~wb:*", "resetchannels", "&wb:*", "-@all"};
    for (const char* command : {"+client|setname", "+ping",      "+exists",   "+info",      "+cluster|slots",
                                "+asking",         "+get",       "+set",      "+del",       "+expire",
                                "+hget",           "+hset",      "+hgetall",  "+hdel",      "+xrange",
                                "+xread",          "+xadd",      "+xdel",     "+eval",      "+wait",
                                "+publish",        "+subscribe", "+spublish", "+ssubscribe"})
        if (withEval || QString(command) != "+eval") acl << command;
    return acl;
}

}  // namespace

TEST(Credentials, TheLeastAclIsEnoughAndAScriptItRefusesIsToldWhileTheRefusalLasts) {
    Server redis;
    if (!redis.start()) GTEST_SKIP() << "redis-server not available";
    ASSERT_EQ(redis.cli(leastAcl("board", "pw")), "OK");
    ASSERT_EQ(redis.cli(leastAcl("noeval", "pw", false)), "OK");
    const QString at = QString("@127.0.0.1:%1").arg(redis.port);

    Peer owner, b;
    owner.startAt("redis://board:pw" + at, "o", 0, "least");
    ASSERT_TRUE(owner.until([&] { return owner.count("status 7") == 1; })) << owner.errors.toStdString();
    b.startAt("redis://board:pw" + at, "b", 1, "least");
    ASSERT_TRUE(b.until([&] { return b.count("status 7") == 1; })) << b.errors.toStdString();
    owner.command("burst 3 p1 L");
    owner.command(R"(laser {"is_active":true})");
    EXPECT_TRUE(b.until([&] { return b.tags("L-").size() == 3; })) << owner.errors.toStdString();
    EXPECT_TRUE(b.until([&] { return b.count(R"(event laserPen {"is_active":true})") == 1; }));
    // b asked for the owner's status as it joined; told before the owner closes, or never.
    EXPECT_TRUE(owner.until([&] { return owner.count("status 47") == 1; })) << owner.errors.toStdString();
    owner.command("close");
    EXPECT_TRUE(b.until([&] { return b.count("status 99") == 1; }));
    EXPECT_EQ(owner.statuses(), "0 1 2 7 47") << owner.errors.toStdString();

    // Without +eval the board reads the session and cannot write to it: told at once, and again
    // every few seconds while its records stay unsent, the log naming the script.
    Peer c;
    c.startAt("redis://noeval:pw" + at, "c", 0, "noeval");
    ASSERT_TRUE(c.until([&] { return c.count("status 7") == 1; })) << c.errors.toStdString();
    c.command(R"(send action {"a_cp_id":"p1","n":"held"})");
    ASSERT_TRUE(c.until([&] { return c.count("status 4") >= 3; }, 15000)) << c.statuses().toStdString();
    EXPECT_TRUE(c.statuses().startsWith("0 1 2 7 3 4 4")) << c.statuses().toStdString();
    const QString named = "does not let user 'noeval' run EVAL (the script that stores the board's records";
    EXPECT_EQ(c.errors.count(named), 1) << c.errors.toStdString();
    // Granted: the record goes in, the way back is told and the reminders end.
    ASSERT_EQ(redis.cli({"ACL", "SETUSER", "noeval", "+eval"}), "OK");
    ASSERT_TRUE(c.until([&] { return c.count("status 7") == 2; }, 15000)) << c.errors.toStdString();
    EXPECT_TRUE(testsupport::waitUntil([&] { return redis.cli({"XLEN", "wb:{noeval}:log"}) == "1"; }));
    c.until([] { return false; }, 3000);
    EXPECT_TRUE(c.statuses().endsWith("4 2 7")) << c.statuses().toStdString();
}
