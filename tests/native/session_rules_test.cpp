// The route's, the session life's and the reply gauge's rules without a server: where a redirect
// sends the session, what the user is told through an outage and when the library tries again,
// and which replies are too large to take.
#include <gtest/gtest.h>

#include <algorithm>

#if __has_include("session_life.h")
#include "reply_gauge.h"
#include "resp_text.h"
#include "session_life.h"
#include "session_route.h"

using nativetest::resp;
using Kind = SessionRoute::Turn::Kind;
using Trouble = SessionLife::Trouble;
using std::chrono::milliseconds;

TEST(SessionRoute, RedirectsMoveTheSessionOrSendOneCommand) {
    struct Case {
        const char* error;
        Kind kind;
        const char* to;  // host:port, "" for no turn
        bool nodeMoves;
    };
    const std::vector<Case> cases{
        {"MOVED 3999 127.0.0.1:7002", Kind::moved, "127.0.0.1:7002", true},
        {"MOVED 3999 :7002", Kind::moved, "10.0.0.5:7002", true},  // empty host: the node asked
        {"MOVED 3999 [::1]:7002", Kind::moved, "::1:7002", true},
        {"ASK 3999 127.0.0.1:7003", Kind::ask, "127.0.0.1:7003", false},
        {"MOVED 3999 127.0.0.1:0", Kind::none, "", false},
        {"OOM command not allowed", Kind::none, "", false},
        {"MOVEDX 1 a:1", Kind::none, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        SessionRoute route;
        route.reset(RedisEndpoint{"10.0.0.5", 7000, "board", "pw"});
        route.settle(RedisEndpoint{"10.0.0.5", 7000, "board", "pw"});
        const auto turn = route.redirected(c.error);
        EXPECT_EQ(turn.kind, c.kind);
        if (c.kind != Kind::none) {
            EXPECT_EQ(turn.to.address(), c.to);
            EXPECT_EQ(turn.to.user, "board");  // the same credentials everywhere
            EXPECT_TRUE(route.cluster());
        }
        EXPECT_EQ(route.node()->address(), c.nodeMoves ? c.to : "10.0.0.5:7000");
    }
}

TEST(SessionRoute, CandidatesAndClusterSlotsOfEveryShape) {
    SessionRoute route;
    route.reset(RedisEndpoint{"127.0.0.1", 7000});
    const std::string slotsReply =
        "*2\r\n"
        "*4\r\n:0\r\n:8000\r\n*3\r\n$9\r\n127.0.0.1\r\n:7001\r\n$2\r\nid\r\n*2\r\n$0\r\n\r\n:7004\r\n"
        "*3\r\n:8001\r\n:16383\r\n*2\r\n$9\r\n127.0.0.1\r\n:7000\r\n";
    route.settle(RedisEndpoint{"127.0.0.2", 7002});
    ASSERT_TRUE(route.learn(resp(slotsReply)));
    std::vector<std::string> order;
    for (const auto& c : route.candidates()) order.push_back(c.address());
    // The node last used, the seed, then what the cluster named (an empty host is the node's).
    EXPECT_EQ(order, (std::vector<std::string>{"127.0.0.2:7002", "127.0.0.1:7000", "127.0.0.1:7001",
                                               "127.0.0.2:7004"}));
    // Nodes that let their share of an attempt run out are asked after the others, until they answer.
    auto addresses = [&] {
        std::vector<std::string> out;
        for (const auto& c : route.candidates()) out.push_back(c.address());
        return out;
    };
    route.answered(RedisEndpoint{"127.0.0.2", 7002}, false);
    route.answered(RedisEndpoint{"127.0.0.1", 7001}, false);
    route.answered(RedisEndpoint{"127.0.0.1", 7000}, true);
    EXPECT_EQ(addresses(), (std::vector<std::string>{"127.0.0.1:7000", "127.0.0.2:7004", "127.0.0.2:7002",
                                                     "127.0.0.1:7001"}));
    route.answered(RedisEndpoint{"127.0.0.2", 7002}, true);
    EXPECT_EQ(addresses().front(), "127.0.0.2:7002");
    for (const char* wrong : {":1\r\n", "*1\r\n:5\r\n", "*1\r\n*3\r\n:0\r\n:1\r\n:7\r\n",
                              "*1\r\n*3\r\n:0\r\n:1\r\n*2\r\n$1\r\na\r\n$2\r\n70\r\n",
                              "*1\r\n*3\r\n:0\r\n:1\r\n*2\r\n$1\r\na\r\n:70000\r\n"}) {
        SessionRoute r;
        r.reset(RedisEndpoint{"127.0.0.1", 7000});
        EXPECT_FALSE(r.learn(resp(wrong))) << wrong;
        EXPECT_TRUE(r.known().empty());
    }
}

namespace {

struct Told {
    std::vector<int64_t> statuses;
    std::vector<std::string> lines;
    SessionLife life{[this](int64_t c) { statuses.push_back(c); },
                     [this](const std::string& l) { lines.push_back(l); }};
};

using Clock = SessionLife::Clock;

}  // namespace

TEST(SessionLife, AnOutageIsToldOnceAndRetriesGrowUntilAWriteSucceeds) {
    Told t;
    auto now = Clock::now();
    t.life.start(now);
    t.life.linked(false);
    t.life.joined(false, now);
    t.life.read(now);
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{0, 1, 2, 7}));
    t.statuses.clear();

    // A server that takes the links and refuses every write: each round links, joins and fails.
    t.life.failed("the server refuses the session's writes: OOM", Trouble::busy, now);
    std::vector<int64_t> delays;
    for (int round = 0; round < 8; ++round) {
        delays.push_back(std::chrono::duration_cast<milliseconds>(t.life.next() - now).count());
        now = t.life.next();
        t.life.linked(false);
        t.life.tell(24);
        t.life.joined(true, now);  // records wait: nothing told before one is written
        t.life.read(now);
        t.life.failed("the server refuses the session's writes: OOM", Trouble::busy, now);
    }
    EXPECT_EQ(delays, (std::vector<int64_t>{250, 500, 1000, 2000, 4000, 5000, 5000, 5000}));
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3, 4}));  // 4 at the third failure, 1.75 s in
    EXPECT_EQ(t.lines.size(), 1u);                        // the same reason is logged once

    // Back: what the reconnect would have told comes once the first record is in.
    now = t.life.next();
    t.life.linked(false);
    t.life.tell(24);
    t.life.joined(true, now);
    t.life.wrote(now);
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3, 4}));  // the live reader has not answered yet
    t.life.read(now);
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3, 4, 2, 24, 7}));
    // Broken again before it settled (a keep-alive answered wrongly): the same outage, told no
    // second time, its retries still long; back again, the way back is not told twice.
    now += std::chrono::seconds(2);
    t.life.failed("the server answered PING with an integer", Trouble::network, now);
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(t.life.next() - now).count(), 5000);
    now = t.life.next();
    t.life.linked(false);
    t.life.joined(false, now);
    t.life.read(now);
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3, 4, 2, 24, 7}));
    EXPECT_TRUE(t.life.settling());
    // Healthy for a while: the outage is over, and the next loss is a new one, retried from the start.
    t.life.healthy(now + SessionLife::kSettle - milliseconds(1));
    EXPECT_TRUE(t.life.inOutage());
    now += SessionLife::kSettle;
    t.life.healthy(now);
    EXPECT_FALSE(t.life.inOutage());
    t.life.failed("the server 127.0.0.1:1 closed the link", Trouble::network, now);
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(t.life.next() - now).count(), 250);
    EXPECT_EQ(t.statuses.back(), 3);
}

TEST(SessionLife, AFaultAfterTheWayBackIsToldAgainOnceTheSessionDoesNotComeBackFromIt) {
    Told t;
    auto now = Clock::now();
    t.life.start(now);
    t.life.linked(false);
    t.life.joined(false, now);
    t.life.read(now);
    t.statuses.clear();
    auto back = [&] {
        now = t.life.next();
        t.life.linked(false);
        t.life.joined(false, now);
        t.life.read(now);
    };
    t.life.failed("the server 127.0.0.1:1 closed the link", Trouble::network, now);
    back();
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3, 2, 7}));
    // A flicker: lost, and back at the next attempt. Nothing to tell.
    now += std::chrono::seconds(3);
    t.life.failed("the server 127.0.0.1:1 closed the link", Trouble::network, now);
    back();
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3, 2, 7}));
    // Lost again, and the next attempt fails: the server is gone, and the user is told so as for
    // any outage, status 4 while status 3's toast is up, then the way back.
    now += std::chrono::seconds(3);
    t.life.failed("the server 127.0.0.1:1 closed the link", Trouble::network, now);
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3, 2, 7}));
    now = t.life.next();
    t.life.failed("connect to 127.0.0.1:1 failed: Connection refused", Trouble::network, now);
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3, 2, 7, 3}));
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(t.life.next() - now).count(), 250);
    EXPECT_EQ(t.life.failedDue(now), now + SessionLife::kFailedAt);
    t.life.tick(now + SessionLife::kFailedAt);
    back();
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3, 2, 7, 3, 4, 2, 7}));
    // Refused in the middle of it, what the user must mend is told at once, and again while it lasts.
    now += std::chrono::seconds(1);
    t.life.failed("the server's ACL does not let user 'x' run EVAL", Trouble::refused, now);
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3, 2, 7, 3, 4, 2, 7, 3, 4}));
    EXPECT_EQ(t.life.failedDue(now), now + SessionLife::kRemindEvery);
    t.life.tick(now + SessionLife::kRemindEvery);
    now = t.life.next();
    t.life.linked(false);
    t.life.joined(true, now);
    t.life.read(now);
    t.life.failed("the server's ACL does not let user 'x' run EVAL", Trouble::refused, now);
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3, 2, 7, 3, 4, 2, 7, 3, 4, 4, 4}));
    // Mended: the records go in, the way back is told and the reminders stop.
    now = t.life.next();
    t.life.linked(false);
    t.life.joined(true, now);
    t.life.read(now);
    t.life.wrote(now);
    t.life.tick(now + std::chrono::seconds(10));
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3, 2, 7, 3, 4, 2, 7, 3, 4, 4, 4, 2, 7}));
    EXPECT_EQ(t.life.failedDue(now), Clock::time_point::max());
    // The refusal's reason is logged once, however often it is told.
    EXPECT_EQ(std::count_if(t.lines.begin(), t.lines.end(),
                            [](const std::string& l) { return l.find("ACL") != std::string::npos; }),
              1);
}

TEST(SessionLife, RefusalsElectionsAndMovedSlotsAreToldAsThey) {
    struct Case {
        const char* what;
        Trouble trouble;
        int failures;
        std::vector<int64_t> told;
        int lastDelayMs;
    };
    const std::vector<Case> cases{
        {"refused credentials: failed at once, told whenever refused, asked rarely",
         Trouble::refused,
         3,
         {3, 4, 4, 4, 4},
         5000},
        {"a cluster choosing a master: quick retries, no failure told", Trouble::electing, 20, {3}, 250},
        {"no server", Trouble::network, 2, {3}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Told t;
        auto now = Clock::now();
        t.life.start(now);
        t.statuses.clear();
        t.life.failed("x", c.trouble, now);
        for (int i = 0; i < c.failures; ++i) {
            now = t.life.next();
            t.life.failed("x", c.trouble, now);
        }
        EXPECT_EQ(t.statuses, c.told);
        EXPECT_EQ(std::chrono::duration_cast<milliseconds>(t.life.next() - now).count(), c.lastDelayMs);
    }
    // An election that outlasts the cluster's usual seconds is an outage like any other: retried
    // ever more rarely, and told no second time once status 3's toast has gone.
    Told t;
    auto now = Clock::now();
    t.life.start(now);
    t.statuses.clear();
    t.life.failed("x", Trouble::electing, now);
    for (int i = 0; i < 60; ++i) {
        now += milliseconds(250);
        t.life.tick(now);
        t.life.failed("x", Trouble::electing, now);
    }
    EXPECT_EQ(t.statuses, (std::vector<int64_t>{3}));
    EXPECT_GT(t.life.next() - now, milliseconds(250));

    // A moved slot: the links follow it at once and the user is told nothing; twice in a second
    // is not routine.
    Told m;
    now = Clock::now();
    m.life.start(now);
    m.life.linked(false);
    m.life.joined(false, now);
    m.life.read(now);
    m.statuses.clear();
    m.life.moved(now);
    EXPECT_TRUE(m.life.due(now));
    m.life.linked(m.life.silent());
    m.life.joined(true, now);
    m.life.wrote(now);
    m.life.read(now);
    EXPECT_TRUE(m.statuses.empty());
    // Nodes that disagree for a moment about the slot's owner are retried quietly; for longer, or a
    // slot that keeps moving, it is an outage.
    m.life.moved(now + milliseconds(1500));
    m.life.failed("x", Trouble::electing, now + milliseconds(1600));
    EXPECT_TRUE(m.statuses.empty());
    EXPECT_EQ(m.life.next(), now + milliseconds(1850));
    m.life.failed("x", Trouble::electing, now + milliseconds(3600));
    EXPECT_EQ(m.statuses, (std::vector<int64_t>{3}));
    Told twice;  // a slot that keeps moving
    twice.life.start(now);
    twice.statuses.clear();
    for (int i = 0; i < 5; ++i) twice.life.moved(now + milliseconds(400 * i));
    EXPECT_TRUE(twice.statuses.empty());
    EXPECT_EQ(twice.life.next(), now + milliseconds(1600 + 250));
    twice.life.moved(now + milliseconds(2000));
    EXPECT_EQ(twice.statuses, (std::vector<int64_t>{3, 4}));  // failed at once, as an unreachable node
    // Every further move of it is an attempt of the outage: retried ever more rarely, told nothing
    // more, and the way back is told only once the slot stayed put.
    auto at = now + milliseconds(2000);
    std::vector<int64_t> waits;
    for (int i = 0; i < 5; ++i) {
        at = twice.life.next();
        twice.life.linked(twice.life.silent());
        twice.life.joined(false, at);
        twice.life.read(at);
        twice.life.moved(at);
        waits.push_back(std::chrono::duration_cast<milliseconds>(twice.life.next() - at).count());
    }
    EXPECT_EQ(waits, (std::vector<int64_t>{500, 1000, 2000, 4000, 5000}));
    EXPECT_EQ(twice.statuses, (std::vector<int64_t>{3, 4}));
    at = twice.life.next();
    twice.life.linked(twice.life.silent());
    twice.life.joined(false, at);
    twice.life.read(at);
    EXPECT_EQ(twice.statuses, (std::vector<int64_t>{3, 4}));
    twice.life.healthy(at + SessionLife::kSettle);
    EXPECT_EQ(twice.statuses, (std::vector<int64_t>{3, 4, 2, 7}));
    EXPECT_FALSE(twice.life.inOutage());
    // A search for the session's node that goes round in circles is a move too, told as a slot that
    // keeps moving; "connected" is told once, however often the links follow the slot.
    Told circles;
    circles.life.start(now);
    circles.life.linked(false);
    for (int i = 0; i < 6; ++i)
        circles.life.failed("the session's slot keeps moving: a -> b -> a", Trouble::moving,
                            now + milliseconds(250 * i));
    EXPECT_EQ(circles.statuses, (std::vector<int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(
        circles.lines,
        (std::vector<std::string>{"[mars] connection lost: the session's slot keeps moving: a -> b -> a"}));
    EXPECT_EQ(circles.life.next(), now + milliseconds(1250 + 250));
    // Each further circle is an attempt of that outage, asked ever more rarely, told nothing more.
    std::vector<int64_t> circleWaits;
    for (int i = 0; i < 6; ++i) {
        at = circles.life.next();
        circles.life.tick(at);
        circles.life.failed("the session's slot keeps moving: a -> b -> a", Trouble::moving, at);
        circleWaits.push_back(std::chrono::duration_cast<milliseconds>(circles.life.next() - at).count());
    }
    EXPECT_EQ(circleWaits, (std::vector<int64_t>{500, 1000, 2000, 4000, 5000, 5000}));
    EXPECT_EQ(circles.statuses, (std::vector<int64_t>{0, 1, 2, 3, 4}));
    // A slot that moves while an outage is told is no reason for silence either: its way back is told.
    Told during;
    during.life.start(now);
    during.life.linked(false);
    during.life.joined(false, now);
    during.life.read(now);
    during.statuses.clear();
    during.life.failed("x", Trouble::network, now);
    during.life.moved(now + milliseconds(300));
    during.life.linked(during.life.silent());
    during.life.joined(false, now + milliseconds(300));
    during.life.read(now + milliseconds(300));
    EXPECT_EQ(during.statuses, (std::vector<int64_t>{3, 2, 7}));
    // A slot that moves before the first join is no reason for silence: the board learns it is
    // connected.
    Told first;
    first.life.start(now);
    first.statuses.clear();
    first.life.moved(now);
    first.life.linked(first.life.silent());
    first.life.joined(false, now);
    first.life.read(now);
    EXPECT_EQ(first.statuses, (std::vector<int64_t>{2, 7}));
}

TEST(SessionLife, StatusFourComesWhileStatusThreesToastIsUpOrAtTheFirstLookAfter) {
    // What happens `at` ms into an outage: an attempt fails, the links come back (their first write
    // still to go in), or the worker is free and looks at the time.
    enum class Kind { failed, linked, free };
    struct Step {
        int at;
        Kind kind;
        Trouble trouble = Trouble::network;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int toldAtMs;  // when status 4 came; -1: not at all
    };
    const std::vector<Case> cases{
        {"attempts refused at once: the third failure",
         {{250, Kind::failed},
          {750, Kind::failed},
          {1750, Kind::failed},
          {2500, Kind::free},
          {3750, Kind::failed}},
         1750},
        {"a stopped server, each attempt taking its full time, the worker kept from looking in time "
         "(a loaded machine): told at its first look, late rather than never",
         {{3250, Kind::failed}, {3250, Kind::free}, {6750, Kind::failed}, {6750, Kind::free}},
         3250},
        {"attempts of a second: 2.5 s in, between two",
         {{1250, Kind::failed}, {2500, Kind::free}, {2750, Kind::failed}},
         2500},
        {"a third failure just after 2.5 s",
         {{1250, Kind::failed}, {2350, Kind::failed}, {2600, Kind::failed}},
         2600},
        {"a third failure after the toast, no look since 2.5 s: told at the next look",
         {{1250, Kind::failed}, {2350, Kind::failed}, {3350, Kind::failed}, {3350, Kind::free}},
         3350},
        {"credentials refused late in an outage",
         {{3250, Kind::failed}, {6750, Kind::failed, Trouble::refused}},
         6750},
        {"a cluster choosing a master",
         {{250, Kind::failed, Trouble::electing},
          {2500, Kind::free},
          {2600, Kind::failed, Trouble::electing}},
         -1},
        {"links back, their first write still to go in",
         {{1000, Kind::linked}, {2500, Kind::free}, {4000, Kind::failed}, {4000, Kind::free}},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Told t;
        const auto t0 = Clock::now();
        t.life.start(t0);
        t.statuses.clear();
        t.life.failed("x", Trouble::network, t0);
        int toldAt = -1;
        for (const Step& step : c.steps) {
            const auto now = t0 + milliseconds(step.at);
            if (step.kind == Kind::failed)
                t.life.failed(std::to_string(int(step.trouble)), step.trouble, now);
            if (step.kind == Kind::linked) t.life.linked(false);
            if (step.kind == Kind::free) {
                EXPECT_EQ(t.life.failedDue(now) <= now, c.toldAtMs == step.at);
                t.life.tick(now);
            }
            if (toldAt < 0 && t.statuses.size() > 1) toldAt = step.at;
        }
        EXPECT_EQ(t.statuses.front(), 3);
        EXPECT_EQ(toldAt, c.toldAtMs);
        EXPECT_EQ(t.statuses.size(), c.toldAtMs < 0 ? 1u : 2u);
        EXPECT_EQ(t.statuses.back(), c.toldAtMs < 0 ? 3 : 4);
    }
}

TEST(ReplyGauge, RepliesPastTheCapAreRefusedFromTheirHeader) {
    struct Case {
        const char* what;
        std::string wire;
        bool taken;
    };
    const std::vector<Case> cases{
        {"a status", "+OK\r\n", true},
        {"a bulk of the cap's size", "$90\r\n" + std::string(90, 'x') + "\r\n", true},
        {"a bulk declared past the cap", "$2147483648\r\n", false},
        {"an array declared past the cap", "*100000000\r\n", false},
        {"an array whose elements add up past the cap",
         "*2\r\n$60\r\n" + std::string(60, 'x') + "\r\n$60\r\n", false},
        {"nil and empty ones", "$-1\r\n*-1\r\n*0\r\n$0\r\n\r\n", true},
        {"many small replies, more than the cap together",
         [] {
             std::string s;
             for (int i = 0; i < 100; ++i) s += ":1\r\n";
             return s;
         }(),
         true},
        {"a header line that never ends", std::string(200, '1'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplyGauge gauge(100);
        // Fed a byte at a time, as a slow server sends it.
        bool taken = true;
        for (char ch : c.wire) taken = gauge.feed(&ch, 1) && taken;
        EXPECT_EQ(taken, c.taken);
        ReplyGauge whole(100);
        EXPECT_EQ(whole.feed(c.wire.data(), c.wire.size()), c.taken);
    }
}
#endif
