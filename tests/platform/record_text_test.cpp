#include "platform/record_text.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// No limit that the texts below could reach: only reading is compared.
constexpr RecordText::Limits kRoomy{64, 1u << 20, 1u << 20};

std::optional<ordered_json> library(const std::string& text) {
    try {
        return ordered_json::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Equal values of equal kinds at every node (the library's == takes 1 and 1u as equal).
bool sameKinds(const ordered_json& a, const ordered_json& b) {
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        auto i = a.begin();
        auto j = b.begin();
        for (; i != a.end(); ++i, ++j) {
            if (i.key() != j.key() || !sameKinds(*i, *j)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (!sameKinds(a[k], b[k])) return false;
        }
        return true;
    }
    return a.dump() == b.dump();
}

const std::vector<std::string>& seeds() {
    static const std::vector<std::string> texts = {
        R"({"a":{"id":"a_1","type":0,"state":2,"a_u_info":{"id":"2002","roleType":2,"nickName":"Bob"},"gid":"g_1"},)"
        R"("g":{"id":"g_1","transform":null,"type":1,"delete":1,"props":{"index":0,"color":"#C84000","alpha":255},)"
        R"("ps":6.0,"pt":2,"points":[[0.1234,0.5],[0.125,0.5001],[1,0]]},"ts":1700000000000,"a_cp_id":"p1"})",
        R"({"cp":0,"pd":[{"id":"p1","bmmem":124416000,"bcmem":0,"bgt":3,"bg":{"lc":"#FF000000","c":"#FFF1F3F6"}}],"ts":5})",
        R"({"k":1,"k":[2,{"k":3}],"e":{},"l":[],"t":true,"f":false,"n":null})",
        R"(["\u5f20\u4e09","\ud83d\ude00","\"\\\/\b\f\n\r\t","\u0000","张三","é"])",
        R"([0,-0,-0.0,1.5e300,1e-400,1E5,1e+5,2.5E-3,18446744073709551615,18446744073709551616,)"
        R"(-9223372036854775808,-9223372036854775809,123456789012345678901234567890,0.1])",
        " \t\r\n[ [] , [[ ]] , {\"\":\"\"} ]\n ",
        "\xEF\xBB\xBF{\"bom\":1}",
        "{}\0trailing after a NUL"s,
        "\"text\"",
        "42",
        // Past the few members searched directly: repeated names are found through the index.
        R"({"m0":0,"m1":1,"m2":2,"m3":3,"m4":4,"m5":5,"m6":6,"m7":7,"m8":8,"m9":9,"m10":10,"m11":11,)"
        R"("m2":"again","m12":{"m0":[],"m0":{}},"m11":null,"m13":13,"m0":"last"})",
    };
    return texts;
}

// Within the limits a text reads exactly as the JSON library reads it, and a text the library
// refuses is refused: the seeds and thousands of texts mutated from them byte by byte. The one
// difference is a NUL byte, which the library takes as the end of the text: it is refused.
TEST(RecordTextTest, ReadsExactlyWhatTheJsonLibraryReads) {
    std::mt19937 rng(11);
    const std::string bytes = "\"\\,:[]{}0-+e.E u \t\n\0\x1f\x7f\x80\xbf\xc3\xed\xf0\xf4\xff"s;
    int accepted = 0, refused = 0;
    for (const std::string& seed : seeds()) {
        for (int round = 0; round < 600; ++round) {
            std::string text = seed;
            const int edits = round == 0 ? 0 : 1 + static_cast<int>(rng() % 3);
            for (int e = 0; e < edits && !text.empty(); ++e) {
                const std::size_t at = rng() % text.size();
                switch (rng() % 4) {
                    case 0: text[at] = bytes[rng() % bytes.size()]; break;
                    case 1: text.erase(at, 1); break;
                    case 2: text.insert(at, 1, bytes[rng() % bytes.size()]); break;
                    default: text.resize(at); break;
                }
            }
            std::string why;
            const auto ours = RecordText::parse(text, kRoomy, &why);
            if (text.find('\0') != std::string::npos) {
                // Refused where the first fault stands, the NUL or another one before it.
                ASSERT_FALSE(ours) << "text: " << text;
                EXPECT_EQ(why.rfind("is not valid JSON: ", 0), 0u) << why;
                ++refused;
                continue;
            }
            const auto theirs = library(text);
            ASSERT_EQ(ours.has_value(), theirs.has_value()) << "text: " << text << "\nwhy: " << why;
            if (!ours) {
                EXPECT_EQ(why.rfind("is not valid JSON: ", 0), 0u) << why;
                ++refused;
                continue;
            }
            ++accepted;
            EXPECT_TRUE(sameKinds(*ours, *theirs)) << text << "\n" << ours->dump() << "\n" << theirs->dump();
        }
    }
    // The mutations reached both sides.
    EXPECT_GT(accepted, 600);
    EXPECT_GT(refused, 3000);
}

// A NUL byte never ends a text early, so nothing after it is lost without a word: outside a text
// it is malformed where it stands, inside one it is refused like any control character; the
// escape \u0000 is a NUL character kept in the text.
TEST(RecordTextTest, ANulByteIsMalformedWhereverItStands) {
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"{\"t\":\"call\",\"id\":1}\0{\"t\":\"call\",\"id\":2}"s, "a NUL byte outside a text at byte 19"},
        {"{\"a\":1}\0"s, "a NUL byte outside a text at byte 7"},
        {"\0{\"a\":1}"s, "a NUL byte outside a text at byte 0"},
        {"{\"a\":\0 1}"s, "a NUL byte outside a text at byte 5"},
        {"[1,\0 2]"s, "a NUL byte outside a text at byte 3"},
        {"{\"a\"\0:1}"s, "a NUL byte outside a text at byte 4"},
        {"12\0"s, "a NUL byte outside a text at byte 2"},
        {"{\"a\":\"x\0y\"}"s, "a NUL byte in a text at byte 7"},
        {"{\"x\0\":1}"s, "a NUL byte in a text at byte 3"},
    };
    for (const auto& [text, expected] : refused) {
        std::string why;
        EXPECT_FALSE(RecordText::parse(text, kRoomy, &why)) << expected;
        EXPECT_NE(why.find(expected), std::string::npos) << why;
    }
    const auto kept = RecordText::parse(R"({"a\u0000":"x\u0000y"})", kRoomy, nullptr);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->at("a\0"s).get<std::string>(), "x\0y"s);
}

}  // namespace

using testsupport::jsonOfMembers;
using testsupport::jsonOfValues;
using testsupport::jsonOfZeros;

// Each limit takes its last value and refuses the next, naming itself; texts over a megabyte are
// read by the reader of large texts, the others by the faster one, and both judge alike.
TEST(RecordTextTest, EachLimitTakesItsLastValueAndRefusesTheNext) {
    using R = RecordText;
    const std::string longText(R::kMaxTextLength, 'x');
    struct Case {
        const char* limit;
        std::string under, past;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"bytes", "1" + std::string(R::kMaxBytes - 1, ' '), "1" + std::string(R::kMaxBytes, ' '),
         "refused: more than 16777216 bytes"},
        {"values", jsonOfValues(R::kMaxValues, R::kMaxListLength), jsonOfValues(R::kMaxValues + 1, R::kMaxListLength),
         "refused: more than 500000 values"},
        {"members", jsonOfMembers(R::kMaxMembers), jsonOfMembers(R::kMaxMembers + 1),
         "refused: an object of more than 100000 members"},
        {"list", jsonOfZeros(R::kMaxListLength), jsonOfZeros(R::kMaxListLength + 1), "refused: a list longer than 100000 entries"},
        {"text", "\"" + longText + "\"", "\"" + longText + "x\"", "refused: a text longer than 100000 characters"},
        {"name", "{\"" + longText + "\":1}", "{\"" + longText + "x\":1}", "refused: a text longer than 100000 characters"},
        {"depth", std::string(64, '[') + std::string(64, ']'), std::string(65, '[') + std::string(65, ']'),
         "refused: nesting deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_TRUE(R::parse(c.under, R::Limits{}, &why)) << c.limit << ": " << why;
        EXPECT_FALSE(R::parse(c.past, R::Limits{}, &why)) << c.limit;
        EXPECT_EQ(why, c.why) << c.limit;
    }
    // Repeated names add no member: the later value wins in the first one's place.
    const std::string full = jsonOfMembers(R::kMaxMembers);
    const auto repeated = R::parse(full.substr(0, full.size() - 1) + R"(,"7":"later","0":[1]})");
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->size(), R::kMaxMembers);
    EXPECT_EQ(repeated->begin().key(), "0");
    EXPECT_EQ(repeated->at("0"), ordered_json::array({1}));
    EXPECT_EQ(repeated->at("7"), "later");

    // Both readers, under limits small enough for either: a megabyte of spaces sends a text to the
    // reader of large texts.
    const R::Limits small{.maxDepth = 4, .maxListLength = 5, .maxTextLength = 5, .maxMembers = 3, .maxValues = 14};
    const std::vector<std::pair<std::string, std::string>> judged = {
        {R"([[1,2,3,4,5],"abcde",{"a":1,"b":2,"c":3,"a":4}])", ""},
        {R"([[1,2,3,4,5],"abcde",{"a":1,"b":2,"c":3,"d":4}])", "refused: an object of more than 3 members"},
        {R"([[1,2,3,4,5],"abcde",{"a":1,"b":[2,3]},[]])", ""},
        {R"([[1,2,3,4,5],"abcde",{"a":1,"b":[2,3]},[0]])", "refused: more than 14 values"},
    };
    for (const auto& [text, expected] : judged) {
        for (const std::string& padded : {text, text + std::string(std::size_t(1) << 20, ' ')}) {
            std::string why;
            EXPECT_EQ(R::parse(padded, small, &why).has_value(), expected.empty()) << text;
            EXPECT_EQ(why, expected) << text;
        }
    }
}
