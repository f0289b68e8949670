#include "platform/record_text.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/json_member_index.h"
#include "platform/wb_log.h"

#include <simdjson.h>

namespace {
// UTF-8 takes at most 4 bytes per UTF-16 unit pair and at least 1 per unit, so only texts in
// between need counting.
bool textTooLong(const std::string& text, std::size_t maxCharacters) {
    if (text.size() <= maxCharacters) return false;
    if (maxCharacters <= text.max_size() / 4 && text.size() > maxCharacters * 4) return true;
    return static_cast<std::size_t>(QString::fromStdString(text).size()) > maxCharacters;
}

std::string tooManyMembers(std::size_t limit) {
    return "an object of more than " + std::to_string(limit) + " members";
}
std::string tooManyValues(std::size_t limit) { return "more than " + std::to_string(limit) + " values"; }

// Reads a JSON text into a record in one pass, as the JSON library reads it (the same values of
// the same kinds, a repeated key keeping its place and taking the later value, UTF-8 checked), and
// stops at the first value beyond a limit, so a refused text is never built whole. Unlike the
// library it never takes a NUL byte as the end of the text, which would let "{a}\0{b}" pass as
// "{a}" and lose "{b}" without a word: a NUL is malformed wherever it stands, inside a text too
// (as every control character is), while the escape \u0000 is kept as a NUL character. It judges
// every text that simdjson refuses (below) and every text too large for it; its refusals say at
// which byte, and it costs about a third of the library's reader.
class Reader {
public:
    Reader(std::string_view text, const RecordText::Limits& limits)
        : at_(text.data()), end_(text.data() + text.size()), begin_(text.data()), limits_(limits) {}

    // Why the text was refused or is not JSON, once read() returned false.
    [[nodiscard]] const std::string& why() const { return why_; }

    bool read(ordered_json& root) {
        root_ = &root;
        // A byte order mark is allowed before the value.
        if (end_ - at_ >= 3 && std::memcmp(at_, "\xEF\xBB\xBF", 3) == 0) at_ += 3;
        if (!value()) return false;
        while (!open_.empty()) {
            skipSpace();
            ordered_json& top = *open_.back();
            const char c = next();
            if (c == ',') {
                if (top.is_object() && !member()) return false;
                if (!value()) return false;
            } else if (c == (top.is_object() ? '}' : ']')) {
                close();
            } else {
                return fail(top.is_object() ? "',' or '}' expected" : "',' or ']' expected", 1);
            }
        }
        skipSpace();
        if (!atEnd()) return fail("text after the value", 0);
        return true;
    }

private:
    void close() {
        open_.pop_back();
        indexes_.pop_back();
    }
    [[nodiscard]] bool atEnd() const { return at_ == end_; }
    // The next byte, or NUL at the end (fail() tells a NUL byte of the text from the end).
    char next() { return at_ == end_ ? '\0' : *at_++; }
    void skipSpace() {
        // Runs of spaces eight at a time: a text padded to its limit is mostly spaces.
        while (end_ - at_ >= 8) {
            uint64_t word;
            std::memcpy(&word, at_, 8);
            if (word != 0x2020202020202020ULL) break;
            at_ += 8;
        }
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    bool fail(const char* what, std::ptrdiff_t back) {
        const char* where = at_ - back;
        // Every place a token may not stand is where a stray NUL shows up.
        if (where < end_ && *where == '\0') what = "a NUL byte outside a text";
        why_ = std::string("is not valid JSON: ") + what + " at byte " + std::to_string(where - begin_);
        return false;
    }
    bool refuse(const std::string& what) {
        why_ = "refused: " + what;
        return false;
    }
    bool textFits(const std::string& text) {
        if (!textTooLong(text, limits_.maxTextLength)) return true;
        return refuse("a text longer than " + std::to_string(limits_.maxTextLength) + " characters");
    }

    // A member's name and its colon; the value follows.
    bool member() {
        skipSpace();
        if (next() != '"') return fail("a member name expected", 1);
        std::string name;
        if (!string(name) || !textFits(name)) return false;
        skipSpace();
        if (next() != ':') return fail("':' expected", 1);
        auto& members = open_.back()->get_ref<ordered_json::object_t&>();
        if (const std::size_t repeated = indexes_.back().find(members, name); repeated != JsonMemberIndex::npos) {
            member_ = &JsonMemberIndex::at(members, repeated).second;
            return true;
        }
        if (members.size() >= limits_.maxMembers) return refuse(tooManyMembers(limits_.maxMembers));
        if (members.size() == members.capacity()) {
            // Grown by hand: a member with its const name cannot be moved, so the vector would copy
            // every value whole, a stroke's points too.
            ordered_json::object_t grown;
            grown.reserve(std::max<std::size_t>(4, 2 * members.size()));
            for (auto& [key, value] : members) grown.emplace_back(key, std::move(value));
            members.swap(grown);
        }
        member_ = &members.emplace_back(std::move(name), nullptr).second;
        return true;
    }

    // The value where it belongs: the root, the end of the open list or the member just named.
    // None when a list would grow beyond its limit.
    template <class Value>
    ordered_json* put(Value&& value) {
        if (++values_ > limits_.maxValues) {
            refuse(tooManyValues(limits_.maxValues));
            return nullptr;
        }
        if (open_.empty()) {
            *root_ = ordered_json(std::forward<Value>(value));
            return root_;
        }
        ordered_json& parent = *open_.back();
        if (parent.is_array()) {
            auto& list = parent.get_ref<ordered_json::array_t&>();
            if (list.size() >= limits_.maxListLength) {
                refuse("a list longer than " + std::to_string(limits_.maxListLength) + " entries");
                return nullptr;
            }
            return &list.emplace_back(std::forward<Value>(value));
        }
        *member_ = ordered_json(std::forward<Value>(value));
        return member_;
    }

    // One value; a list or an object is opened, and read() reads on inside it.
    bool value() {
        skipSpace();
        const bool ended = at_ == end_;
        const char c = next();
        switch (c) {
            case '{':
            case '[': {
                // The outermost container is at depth 0.
                if (open_.size() >= static_cast<std::size_t>(limits_.maxDepth)) {
                    return refuse("nesting deeper than " + std::to_string(limits_.maxDepth) + " levels");
                }
                const bool object = c == '{';
                ordered_json* container = put(object ? ordered_json::value_t::object : ordered_json::value_t::array);
                if (!container) return false;
                open_.push_back(container);
                indexes_.emplace_back();
                skipSpace();
                if (at_ != end_ && *at_ == (object ? '}' : ']')) {
                    ++at_;
                    close();
                    return true;
                }
                if (object) return member() && value();
                // Most lists of a record are points of two numbers.
                container->get_ref<ordered_json::array_t&>().reserve(2);
                return value();
            }
            case '"': {
                std::string text;
                if (!string(text) || !textFits(text)) return false;
                return put(std::move(text)) != nullptr;
            }
            case 't':
                return literal("rue", true);
            case 'f':
                return literal("alse", false);
            case 'n':
                return literal("ull", nullptr);
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return number();
                if (ended) return fail("a value expected, the text ended", 0);
                return fail("a value expected", 1);
        }
    }

    template <class Value>
    bool literal(const char* rest, Value value) {
        const std::size_t n = std::strlen(rest);
        if (static_cast<std::size_t>(end_ - at_) < n || std::memcmp(at_, rest, n) != 0) return fail("a value expected", 1);
        at_ += n;
        return put(value) != nullptr;
    }

    bool number() {
        const char* start = at_ - 1;
        const auto digits = [&] {
            const char* from = at_;
            while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
            return at_ != from;
        };
        const char* integral = *start == '-' ? at_ : start;
        if (*start == '-' && !digits()) return fail("a digit expected after '-'", 0);
        // No digit may follow a leading zero; the next token's check refuses it.
        if (*integral == '0') {
            at_ = integral + 1;
        } else {
            digits();
        }
        bool whole = true;
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (!digits()) return fail("a digit expected after '.'", 0);
            whole = false;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!digits()) return fail("a digit expected in the exponent", 0);
            whole = false;
        }
        // Integers that fit are integers (negative ones signed), the rest doubles, as the library keeps them.
        if (whole) {
            if (*start == '-') {
                ordered_json::number_integer_t n = 0;
                if (std::from_chars(start, at_, n).ec == std::errc()) return put(n) != nullptr;
            } else {
                ordered_json::number_unsigned_t n = 0;
                if (std::from_chars(start, at_, n).ec == std::errc()) return put(n) != nullptr;
            }
        }
        double d = 0;
        const auto [end, error] = std::from_chars(start, at_, d);
        if (error == std::errc::result_out_of_range) {
            // Too large or too small for a double: what strtod makes of it, in the C locale.
            static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
            const std::string token(start, at_);
            d = strtod_l(token.c_str(), nullptr, c);
        } else if (error != std::errc() || end != at_) {
            return fail("a number expected", 0);
        }
        if (!std::isfinite(d)) return fail("a number too large", 0);
        return put(d) != nullptr;
    }

    // The rest of a text after its opening quote, its escapes decoded and its UTF-8 checked.
    bool string(std::string& out) {
        const char* run = at_;
        while (true) {
            // Plain ASCII eight bytes at a time: a host's picture is a text of megabytes.
            while (end_ - at_ >= 8) {
                uint64_t word;
                std::memcpy(&word, at_, 8);
                if (!plainAscii(word)) break;
                at_ += 8;
            }
            if (at_ == end_) return fail("a text not closed", 0);
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                out.append(run, at_);
                ++at_;
                return true;
            }
            if (c == '\\') {
                out.append(run, at_);
                ++at_;
                if (!escape(out)) return false;
                run = at_;
            } else if (c < 0x20) {
                why_ = std::string("is not valid JSON: ") +
                       (c == 0 ? "a NUL byte in a text" : "a control character in a text") + " at byte " +
                       std::to_string(at_ - begin_);
                return false;
            } else if (c < 0x80) {
                ++at_;
            } else if (!utf8()) {
                return false;
            }
        }
    }

    // Whether none of the eight bytes ends a run of a text: a quote, a backslash, a control
    // character or a byte of a UTF-8 sequence.
    static bool plainAscii(uint64_t word) {
        constexpr uint64_t ones = 0x0101010101010101ULL;
        constexpr uint64_t highs = 0x8080808080808080ULL;
        const auto below = [](uint64_t w, uint64_t n) { return (w - ones * n) & ~w & highs; };
        return ((word & highs) | below(word ^ (ones * '"'), 1) | below(word ^ (ones * '\\'), 1) |
                below(word, 0x20)) == 0;
    }

    // One UTF-8 sequence of two to four bytes, as RFC 3629 allows them.
    bool utf8() {
        const auto byte = [&](std::ptrdiff_t i) {
            return i < end_ - at_ ? static_cast<unsigned char>(at_[i]) : 0u;
        };
        const unsigned lead = byte(0);
        unsigned lo = 0x80, hi = 0xBF;
        int more = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            return fail("a text that is not UTF-8", 0);
        }
        for (int i = 1; i <= more; ++i) {
            const unsigned b = byte(i);
            if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return fail("a text that is not UTF-8", 0);
        }
        at_ += more + 1;
        return true;
    }

    bool escape(std::string& out) {
        switch (next()) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return fail("an unknown escape", 1);
        }
        int code = hex4();
        if (code < 0) return fail("'\\u' must be followed by 4 hex digits", 0);
        if (code >= 0xD800 && code <= 0xDBFF) {
            const int low = end_ - at_ >= 2 && at_[0] == '\\' && at_[1] == 'u' ? (at_ += 2, hex4()) : -1;
            if (low < 0xDC00 || low > 0xDFFF) return fail("a high surrogate without its low one", 0);
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return fail("a low surrogate without its high one", 0);
        }
        const auto put8 = [&](int v) { out += static_cast<char>(v); };
        if (code < 0x80) {
            put8(code);
        } else if (code < 0x800) {
            put8(0xC0 | (code >> 6));
            put8(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            put8(0xE0 | (code >> 12));
            put8(0x80 | ((code >> 6) & 0x3F));
            put8(0x80 | (code & 0x3F));
        } else {
            put8(0xF0 | (code >> 18));
            put8(0x80 | ((code >> 12) & 0x3F));
            put8(0x80 | ((code >> 6) & 0x3F));
            put8(0x80 | (code & 0x3F));
        }
        return true;
    }

    // Four hex digits, or -1.
    int hex4() {
        if (end_ - at_ < 4) return -1;
        int code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = *at_++;
            int v = -1;
            if (h >= '0' && h <= '9') v = h - '0';
            if (h >= 'a' && h <= 'f') v = h - 'a' + 10;
            if (h >= 'A' && h <= 'F') v = h - 'A' + 10;
            if (v < 0) return -1;
            code = code * 16 + v;
        }
        return code;
    }

    const char* at_;
    const char* const end_;
    const char* const begin_;
    const RecordText::Limits& limits_;
    ordered_json* root_ = nullptr;
    std::vector<ordered_json*> open_;
    // One per open container; only an object's is ever filled.
    std::vector<JsonMemberIndex> indexes_;
    ordered_json* member_ = nullptr;
    std::size_t values_ = 0;
    std::string why_;
};
// simdjson's parse into its tape, then the tape turned into the record under the same limits:
// about a quarter faster than Reader on peers' records. It decides only what it reads: a text it
// refuses goes to Reader, whose verdict and reason stand (so the reasons keep their byte
// positions, and integers beyond 64 bits, which simdjson refuses, stay doubles as in the library).
class SimdReader {
public:
    explicit SimdReader(const RecordText::Limits& limits) : limits_(limits) {}

    // False when simdjson refused the text (Reader then decides); `refused` set when it read it
    // but a limit refuses it (why() says which).
    bool read(std::string_view text, ordered_json& root, bool& refused) {
        static thread_local simdjson::dom::parser parser;
        // One level more than ours, so that the limit's own refusal is ours.
        const std::size_t depth = std::size_t(limits_.maxDepth) + 1;
        if (parser.max_depth() != depth &&
            parser.allocate(std::max<std::size_t>(text.size(), 4096), depth) != simdjson::SUCCESS)
            return false;
        simdjson::dom::element element;
        if (parser.parse(text.data(), text.size()).get(element) != simdjson::SUCCESS) return false;
        refused = !convert(element, root, 0);
        return true;
    }
    [[nodiscard]] const std::string& why() const { return why_; }

private:
    bool refuse(const std::string& what) {
        why_ = "refused: " + what;
        return false;
    }
    bool textFits(std::string_view t) {
        if (t.size() <= limits_.maxTextLength || !textTooLong(std::string(t), limits_.maxTextLength)) return true;
        return refuse("a text longer than " + std::to_string(limits_.maxTextLength) + " characters");
    }
    bool convert(simdjson::dom::element e, ordered_json& out, int depth) {
        using T = simdjson::dom::element_type;
        if (++values_ > limits_.maxValues) return refuse(tooManyValues(limits_.maxValues));
        switch (e.type()) {
            case T::ARRAY: {
                if (depth >= limits_.maxDepth)
                    return refuse("nesting deeper than " + std::to_string(limits_.maxDepth) + " levels");
                const simdjson::dom::array a = e.get_array().value_unsafe();
                if (a.size() > limits_.maxListLength)
                    return refuse("a list longer than " + std::to_string(limits_.maxListLength) + " entries");
                out = ordered_json::array();
                auto& list = out.get_ref<ordered_json::array_t&>();
                list.reserve(a.size());
                for (simdjson::dom::element item : a)
                    if (!convert(item, list.emplace_back(), depth + 1)) return false;
                return true;
            }
            case T::OBJECT: {
                if (depth >= limits_.maxDepth)
                    return refuse("nesting deeper than " + std::to_string(limits_.maxDepth) + " levels");
                const simdjson::dom::object o = e.get_object().value_unsafe();
                out = ordered_json::object();
                auto& members = out.get_ref<ordered_json::object_t&>();
                members.reserve(std::min(o.size(), limits_.maxMembers));
                JsonMemberIndex index;
                for (simdjson::dom::key_value_pair field : o) {
                    if (!textFits(field.key)) return false;
                    // A repeated key keeps its place and takes the later value, as the library does.
                    const std::size_t at = index.find(members, field.key);
                    if (at == JsonMemberIndex::npos && members.size() >= limits_.maxMembers)
                        return refuse(tooManyMembers(limits_.maxMembers));
                    ordered_json& slot = at != JsonMemberIndex::npos
                                             ? JsonMemberIndex::at(members, at).second
                                             : members.emplace_back(std::string(field.key), nullptr).second;
                    if (!convert(field.value, slot, depth + 1)) return false;
                }
                return true;
            }
            case T::STRING: {
                const std::string_view t = e.get_string().value_unsafe();
                if (!textFits(t)) return false;
                out = std::string(t);
                return true;
            }
            case T::INT64: {
                const int64_t n = e.get_int64().value_unsafe();
                if (n >= 0)
                    out = ordered_json::number_unsigned_t(n);
                else
                    out = ordered_json::number_integer_t(n);
                return true;
            }
            case T::UINT64:
                out = ordered_json::number_unsigned_t(e.get_uint64().value_unsafe());
                return true;
            case T::DOUBLE:
                out = e.get_double().value_unsafe();
                return true;
            case T::BOOL:
                out = e.get_bool().value_unsafe();
                return true;
            case T::NULL_VALUE:
                out = nullptr;
                return true;
        }
        return false;
    }

    const RecordText::Limits& limits_;
    std::string why_;
    std::size_t values_ = 0;
};

// Larger texts (a host's snapshot picture) stay with Reader: simdjson's parser would keep buffers
// of several times their size for the rest of the run.
constexpr std::size_t kMaxSimdBytes = std::size_t(1) << 20;
}  // namespace

namespace {
// What the heap takes for a block of `size` bytes (none for none): its header, rounded to 16.
constexpr std::size_t heapBlock(std::size_t size) { return size ? (size + 8 + 15) / 16 * 16 : 0; }
// A text beyond the short-string buffer lives in a block of its own.
std::size_t textHeap(const std::string& text) {
    return text.size() < sizeof(std::string) / 2 ? 0 : heapBlock(text.capacity() + 1);
}

// Below the record's own slot; recursion is bounded by the record's depth limit.
std::size_t heldBelow(const ordered_json& value) {
    switch (value.type()) {
        case ordered_json::value_t::array: {
            const auto& list = value.get_ref<const ordered_json::array_t&>();
            std::size_t bytes = heapBlock(sizeof list) + heapBlock(list.capacity() * sizeof(ordered_json));
            for (const ordered_json& item : list) bytes += heldBelow(item);
            return bytes;
        }
        case ordered_json::value_t::object: {
            const auto& members = value.get_ref<const ordered_json::object_t&>();
            std::size_t bytes =
                heapBlock(sizeof members) +
                heapBlock(members.capacity() * sizeof(ordered_json::object_t::value_type));
            for (const auto& [name, item] : members) bytes += textHeap(name) + heldBelow(item);
            return bytes;
        }
        case ordered_json::value_t::string: {
            const auto& text = value.get_ref<const std::string&>();
            return heapBlock(sizeof text) + textHeap(text);
        }
        default:
            return 0;
    }
}
}  // namespace

std::size_t RecordText::footprint(const ordered_json& record) { return sizeof record + heldBelow(record); }

std::optional<ordered_json> RecordText::parse(std::string_view text) {
    std::string why;
    auto record = parse(text, Limits{}, &why);
    if (!record) WbLog::log("---f record " + why);
    return record;
}

std::optional<ordered_json> RecordText::parse(std::string_view text, const Limits& limits, std::string* why) {
    if (text.size() > limits.maxBytes) {
        if (why) *why = "refused: more than " + std::to_string(limits.maxBytes) + " bytes";
        return std::nullopt;
    }
    ordered_json record;
    if (text.size() <= kMaxSimdBytes) {
        SimdReader simd(limits);
        bool refused = false;
        try {
            if (simd.read(text, record, refused)) {
                if (!refused) return record;
                if (why) *why = simd.why();
                return std::nullopt;
            }
        } catch (const std::exception& e) {
            if (why) *why = std::string("could not be read: ") + e.what();
            return std::nullopt;
        }
        record = ordered_json();
    }
    Reader reader(text, limits);
    try {
        if (reader.read(record)) return record;
        if (why) *why = reader.why();
    } catch (const std::exception& e) {
        // Out of memory for what the text holds.
        if (why) *why = std::string("could not be read: ") + e.what();
    }
    return std::nullopt;
}
