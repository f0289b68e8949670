#include "platform/record_text.h"

#include <QString>
#include <stdexcept>

#include "platform/wb_log.h"

namespace {
// Raised from inside the parser callback to stop at the first value beyond a limit.
struct LimitExceeded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// UTF-8 takes at most 4 bytes per UTF-16 unit pair and at least 1 per unit, so only texts in
// between need counting.
bool textTooLong(const std::string& text, std::size_t maxCharacters) {
    if (text.size() <= maxCharacters) return false;
    if (maxCharacters <= text.max_size() / 4 && text.size() > maxCharacters * 4) return true;
    return static_cast<std::size_t>(QString::fromStdString(text).size()) > maxCharacters;
}
}  // namespace

std::optional<ordered_json> RecordText::parse(std::string_view text) {
    std::string why;
    auto record = parse(text, Limits{}, &why);
    if (!record) WbLog::log("---f record " + why);
    return record;
}

std::optional<ordered_json> RecordText::parse(std::string_view text, const Limits& limits, std::string* why) {
    const ordered_json::parser_callback_t check = [&limits](int depth, ordered_json::parse_event_t event,
                                                            ordered_json& parsed) {
        switch (event) {
            case ordered_json::parse_event_t::object_start:
            case ordered_json::parse_event_t::array_start:
                if (depth >= limits.maxDepth) {
                    throw LimitExceeded("nesting deeper than " + std::to_string(limits.maxDepth) + " levels");
                }
                break;
            case ordered_json::parse_event_t::array_end:
                if (parsed.size() > limits.maxListLength) {
                    throw LimitExceeded("a list longer than " + std::to_string(limits.maxListLength) + " entries");
                }
                break;
            case ordered_json::parse_event_t::key:
            case ordered_json::parse_event_t::value:
                if (parsed.is_string() && textTooLong(parsed.get_ref<const std::string&>(), limits.maxTextLength)) {
                    throw LimitExceeded("a text longer than " + std::to_string(limits.maxTextLength) + " characters");
                }
                break;
            default:
                break;
        }
        return true;
    };
    try {
        return ordered_json::parse(text.begin(), text.end(), check);
    } catch (const LimitExceeded& e) {
        if (why) *why = std::string("refused: ") + e.what();
    } catch (const std::exception& e) {
        if (why) *why = std::string("is not valid JSON: ") + e.what();
    }
    return std::nullopt;
}
