// The command link's reading of each reply as the type its command returns, what an error reply
// means for the session (the reason told and how soon it is tried again), and server addresses
// as the board gives them; all without a server.
#include <gtest/gtest.h>

#if __has_include("command_link.h")
#include "command_link.h"
#include "redis_endpoint.h"
#include "resp_text.h"
#include "room_fakes.h"

using nativetest::FakeCourse;
using nativetest::resp;
using Trouble = SessionCourse::Trouble;

TEST(CommandLink, EachReplyIsReadAsTheTypeItsCommandReturns) {
    enum class Kind { ok, integer, text, setIfNone };
    struct Case {
        const char* what;
        Kind kind;
        const char* command;
        const char* wire;
        const char* result;  // what the caller gets; "" when the session was told instead
        const char* told;
    };
    const std::vector<Case> cases{
        {"SET answered OK", Kind::ok, "SET", "+OK\r\n", "true", ""},
        {"SET answered with another status", Kind::ok, "SET", "+QUEUED\r\n", "",
         "lost: the server answered SET with the status 'QUEUED'"},
        {"SET refused for memory", Kind::ok, "SET", "-OOM command not allowed\r\n", "",
         "judge: OOM command not allowed"},
        {"HSET answered with an integer", Kind::integer, "HSET", ":1\r\n", "1", ""},
        {"HSET answered with a string", Kind::integer, "HSET", "$1\r\nx\r\n", "",
         "lost: the server answered HSET with a string"},
        {"DEL refused by the user's rights", Kind::integer, "DEL", "-NOPERM no\r\n", "", "judge: NOPERM no"},
        {"GET of a key that is not there", Kind::text, "GET", "$-1\r\n", "nil", ""},
        {"GET of a value", Kind::text, "GET", "$3\r\nabc\r\n", "abc", ""},
        {"GET answered with an integer", Kind::text, "GET", ":3\r\n", "",
         "lost: the server answered GET with an integer"},
        {"GET answered with an array", Kind::text, "GET", "*0\r\n", "",
         "lost: the server answered GET with an array of 0"},
        {"SET NX that set the key", Kind::setIfNone, "SET", "+OK\r\n", "true", ""},
        {"SET NX of a key already there", Kind::setIfNone, "SET", "$-1\r\n", "false", ""},
        {"SET NX answered with an integer", Kind::setIfNone, "SET", ":1\r\n", "",
         "lost: the server answered SET NX with an integer"},
        {"SET NX on a server loading its data", Kind::setIfNone, "SET", "-LOADING x\r\n", "",
         "judge: LOADING x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCourse course;
        SessionRoute route;
        SessionMember member;
        CommandLink commands(course, route, member);
        const RedisReply reply = resp(c.wire);
        std::string result;
        switch (c.kind) {
            case Kind::ok:
                if (const auto r = commands.asOk(c.command, reply)) result = *r ? "true" : "false";
                break;
            case Kind::integer:
                if (const auto r = commands.asInteger(c.command, reply)) result = std::to_string(*r);
                break;
            case Kind::text:
                if (const auto r = commands.asText(c.command, reply)) result = r->value_or("nil");
                break;
            case Kind::setIfNone:
                if (const auto r = commands.asSetIfNone(reply)) result = *r ? "true" : "false";
                break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(course.told, *c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{});
    }
}

TEST(SessionCourse, AnErrorReplyIsTheServersReasonAndSaysHowSoonToTryAgain) {
    struct Case {
        const char* error;
        Trouble trouble;
        const char* why;
    };
    const std::vector<Case> cases{
        {"OOM command not allowed", Trouble::busy,
         "the server refuses the session's writes: OOM command not allowed"},
        {"READONLY You can't write against a read only replica.", Trouble::busy,
         "the server refuses the session's writes: READONLY You can't write against a read only replica."},
        {"NOREPLICAS Not enough good replicas to write.", Trouble::busy,
         "the server refuses the session's writes: NOREPLICAS Not enough good replicas to write."},
        {"CLUSTERDOWN The cluster is down", Trouble::electing,
         "the server refuses the session's writes: CLUSTERDOWN The cluster is down"},
        {"MASTERDOWN Link with MASTER is down", Trouble::electing,
         "the server refuses the session's writes: MASTERDOWN Link with MASTER is down"},
        {"NOPERM this user has no permissions to access the 'wb:{s}:log' key", Trouble::refused,
         "the server refuses user 'board' the session's keys: NOPERM this user has no permissions to access "
         "the 'wb:{s}:log' key"},
        {"NOPERM this user has no permissions to access one of the channels used as arguments",
         Trouble::refused,
         "the server refuses user 'board' the session's channel: NOPERM this user has no permissions to "
         "access one of the channels used as arguments"},
        // The script that stores the records, refused as a command: named as such.
        {"NOPERM this user has no permissions to run the 'eval' command", Trouble::refused,
         "the server's ACL does not let user 'board' run EVAL (the script that stores the board's records, "
         "which stay unsent): NOPERM this user has no permissions to run the 'eval' command"},
        {"ERR The user executing the script can't run this command or subcommand", Trouble::refused,
         "the server's ACL refuses user 'board' what the script that stores the board's records does, and "
         "they stay unsent: ERR The user executing the script can't run this command or subcommand"},
        {"NOAUTH Authentication required.", Trouble::refused,
         "the server refuses user 'board': NOAUTH Authentication required."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const auto failure = SessionCourse::judged(c.error, "board");
        EXPECT_EQ(failure.trouble, c.trouble);
        EXPECT_EQ(failure.why, c.why);
    }
}

TEST(RedisEndpoint, AddressesAsTheBoardGivesThem) {
    struct Case {
        const char* text;
        const char* host;  // nullptr: no server
        int port;
        const char* user;
        const char* password;
    };
    const std::vector<Case> cases{
        {"127.0.0.1", "127.0.0.1", 6379, "", ""},
        {"redis.example:7000", "redis.example", 7000, "", ""},
        {"redis://board:s3cret@10.0.0.5:7001/0", "10.0.0.5", 7001, "board", "s3cret"},
        {"board@10.0.0.5", "10.0.0.5", 6379, "board", ""},
        {"a%40b:p%3Aw%zz@h:1", "h", 1, "a@b", "p:w%zz"},  // percent escapes, a broken one kept
        {"us:er:pa@ss@h", "h", 6379, "us", "er:pa@ss"},   // the last @ ends the credentials
        {"[::1]:7002", "::1", 7002, "", ""},
        {"::1", "::1", 6379, "", ""},  // a bare v6 address has no port
        {"h:0", "h", 6379, "", ""},
        {"h:70000", "h", 6379, "", ""},
        {"", nullptr, 0, "", ""},
        {"redis://board:pw@", nullptr, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto at = RedisEndpoint::parse(c.text);
        ASSERT_EQ(at.has_value(), c.host != nullptr);
        if (!at) continue;
        EXPECT_EQ(at->host, c.host);
        EXPECT_EQ(at->port, c.port);
        EXPECT_EQ(at->user, c.user);
        EXPECT_EQ(at->password, c.password);
    }
}
#endif
