#pragma once

#include <string>

#include "redis_link.h"
#include "redis_reply.h"
#include "session_life.h"

// What the rooms of a session tell it about its course, and what they may ask of it. A room that
// meets a broken link, an error reply or a reply of the wrong kind says so here; the session then
// drops every link (the records stay queued) and tries again later, or follows a moved slot at once.
class SessionCourse {
public:
    using Trouble = SessionLife::Trouble;
    struct Failure {
        std::string why;
        Trouble trouble = Trouble::network;
    };
    static constexpr int kLinkMs = 3000;  // finding a node and linking to it, all of it

    // The session lost its node: every link goes, the records stay queued.
    virtual void lose(const std::string& why, Trouble trouble) = 0;
    // The slot moved: every link follows it, telling the user nothing.
    virtual void follow(const std::string& why) = 0;
    // An error reply of the server, whichever command met it; the session is lost.
    virtual void judge(const std::string& error) = 0;
    // The links are up, and nothing lost or moved the session since.
    [[nodiscard]] virtual bool connected() const = 0;
    // Waits without a server; false when urgent work (the session's end) cut it short.
    virtual bool pause(int ms) = 0;

    void loseLink(const RedisLink& link) { lose(link.error(), Trouble::network); }
    // A reply of the wrong kind is the server's fault, handled like a lost link. Always false.
    bool fault(const std::string& command, const RedisReply& reply);

    // What an error reply means: the reason told (the server's own, the same whichever command met
    // it, so it is logged once while it lasts) and the kind of trouble.
    static Failure judged(const std::string& error, const std::string& user);
    static Trouble troubleOf(const std::string& error);
    static std::string refusal(const std::string& user, const std::string& error);

protected:
    ~SessionCourse() = default;
};
