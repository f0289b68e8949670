#include "session_course.h"

bool SessionCourse::fault(const std::string& command, const RedisReply& reply) {
    lose("the server answered " + command + " with " + reply.describe(), Trouble::network);
    return false;
}

SessionCourse::Trouble SessionCourse::troubleOf(const std::string& error) {
    if (classifyError(error) == RedisFailure::refused) return Trouble::refused;
    if (electingError(error)) return Trouble::electing;
    return Trouble::busy;
}

std::string SessionCourse::refusal(const std::string& user, const std::string& error) {
    return "the server refuses user '" + user + "' the session's keys or channel: " + error;
}

SessionCourse::Failure SessionCourse::judged(const std::string& error, const std::string& user) {
    const Trouble trouble = troubleOf(error);
    if (trouble == Trouble::refused) return {refusal(user, error), trouble};
    return {"the server refuses the session's writes: " + error, trouble};
}
