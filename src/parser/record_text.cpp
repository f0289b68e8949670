/*
 * Parses JSON with a callback that checks values while the parser builds them, so a record beyond
 * a limit stops midway. The callback throws LimitExceeded, and parse() catches it along with the
 * parser's own errors; both end as a log line and an empty result.
 */
#include "parser/record_text.h"

#include <stdexcept>
#include <string>

#include "platform/wb_log.h"

namespace {
// Raised from inside the parser callback to stop at the first value beyond a limit.
struct LimitExceeded : std::runtime_error {
    using std::runtime_error::runtime_error;
};
}  // namespace

std::optional<ordered_json> RecordText::parse(std::string_view text) {
    const ordered_json::parser_callback_t check = [](int depth, ordered_json::parse_event_t event,
                                                     ordered_json& parsed) {
        switch (event) {
            case ordered_json::parse_event_t::object_start:
            case ordered_json::parse_event_t::array_start:
                // The outermost container has depth 0, so depths 0 to 63 give the 64 allowed
                // levels.
                if (depth >= kMaxDepth) throw LimitExceeded("nesting deeper than 64 levels");
                break;
            case ordered_json::parse_event_t::array_end:
                // The length is known only once the list is complete.
                if (parsed.size() > kMaxListLength) throw LimitExceeded("a list longer than 100000 entries");
                break;
            case ordered_json::parse_event_t::value:
                // UTF-8 takes at most 4 bytes per character, so beyond 400000 bytes the text is
                // too long without converting it.
                if (parsed.is_string() && parsed.get_ref<const std::string&>().size() > kMaxTextLength * 4) {
                    throw LimitExceeded("a text longer than 100000 characters");
                }
                // At 100000 bytes or fewer the text cannot be too long. In between it is converted
                // and counted: 50000 characters of 3 bytes are 150000 bytes, yet pass.
                if (parsed.is_string() && parsed.get_ref<const std::string&>().size() > kMaxTextLength &&
                    QString::fromStdString(parsed.get_ref<const std::string&>()).size() >
                        static_cast<qsizetype>(kMaxTextLength)) {
                    throw LimitExceeded("a text longer than 100000 characters");
                }
                break;
            default:
                break;
        }
        // Returning false would drop the value from the record without an error.
        return true;
    };
    try {
        return ordered_json::parse(text.begin(), text.end(), check);
    } catch (const LimitExceeded& e) {
        WbLog::log(std::string("---f record refused: ") + e.what());
    } catch (const std::exception& e) {
        WbLog::log(std::string("---f record is not valid JSON: ") + e.what());
    }
    return std::nullopt;
}
