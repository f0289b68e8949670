/*
 * Sorts a server's error reply into a kind of trouble and words the reason for it. judged() asks
 * troubleOf() first and calls refusal() only for a refused error; other errors share one wording.
 * Only fault() acts on the session, through lose().
 */
#include "session_course.h"

#include <cctype>

bool SessionCourse::fault(const std::string& command, const RedisReply& reply) {
    lose("the server answered " + command + " with " + reply.describe(), Trouble::network);
    return false;
}

SessionCourse::Trouble SessionCourse::troubleOf(const std::string& error) {
    // Refused is tested first, so it wins over an election; what neither test claims is busy.
    if (classifyError(error) == RedisFailure::refused) return Trouble::refused;
    if (electingError(error)) return Trouble::electing;
    return Trouble::busy;
}

std::string SessionCourse::refusal(const std::string& user, const std::string& error) {
    // NOPERM says what the ACL forbids: a command ("... to run the 'eval' command"), keys or channels.
    const std::string who = "user '" + user + "'";
    const auto quote = error.find("run the '");
    if (quote != std::string::npos) {
        // The searched text is 9 characters long, so `from` is the command's first letter. Without
        // a closing quote substr() takes the rest of the error.
        const auto from = quote + 9;
        std::string command = error.substr(from, error.find('\'', from) - from);
        for (char& c : command) c = char(std::toupper(static_cast<unsigned char>(c)));
        return "the server's ACL does not let " + who + " run " + command +
               (command == "EVAL" ? " (the script that stores the board's records, which stay unsent)" : "") +
               ": " + error;
    }
    // Tested before the looser words "key" and "channel", which such an error may hold as well.
    if (error.find(kScriptRefused) != std::string::npos)
        return "the server's ACL refuses " + who +
               " what the script that stores the board's records does, and they stay unsent: " + error;
    if (error.find("key") != std::string::npos)
        return "the server refuses " + who + " the session's keys: " + error;
    if (error.find("channel") != std::string::npos)
        return "the server refuses " + who + " the session's channel: " + error;
    return "the server refuses " + who + ": " + error;
}

SessionCourse::Failure SessionCourse::judged(const std::string& error, const std::string& user) {
    const Trouble trouble = troubleOf(error);
    if (trouble == Trouble::refused) return {refusal(user, error), trouble};
    return {"the server refuses the session's writes: " + error, trouble};
}
