/*
 * Builds JSON envelope texts for a reproducible board history by joining strings, with no random
 * or clock input, so equal arguments give equal text. build() mixes strokes from strokeEnvelope()
 * with edits that name an earlier stroke by its "g_" id. historyTexts() keeps each finished list
 * for the life of the process, and historyStatus() supplies the page that those strokes are filed
 * on.
 */
#include "join_history.h"

#include <map>
#include <mutex>

namespace bench {
namespace {

constexpr int kPointsPerStroke = 30;

const std::string kUser = R"({"id":"2002","roleType":2,"isRemoteMode":false,"nickName":"Bob","isCacheMsg":false})";

// `keys` is pasted in as raw JSON members, so it needs its own quotes and no comma at either end.
std::string edit(int k, int type, const std::string& keys) {
    return R"({"a":{"id":"e_)" + std::to_string(k) + R"(","type":)" + std::to_string(type) + R"(,"state":2,"a_u_info":)" +
           kUser + "," + keys + R"(},"ts":1700000000000,"a_cp_id":"p1"})";
}

// k numbers envelopes while `strokes` numbers only strokes, so the two drift apart. Envelopes 0 to
// 18 draw g_0 to g_18, envelope 19 moves g_18 and envelope 20 draws g_19; envelope 49 deletes
// g_46.
std::vector<std::string> build(int count) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    int strokes = 0;
    for (int k = 0; out.size() < static_cast<std::size_t>(count); ++k) {
        // Before the first stroke this would name g_-1; the strokes > 0 tests keep that out of the
        // output.
        const std::string last = "\"g_" + std::to_string(strokes - 1) + "\"";
        if (k % 20 == 19 && strokes > 0) {
            out.push_back(edit(k, 7, R"("curWidth":3840,"curHeight":2160,"g_id_list":[)" + last +
                                         R"(],"m_list":[1,0,0,1,0.01,0.02],"g_trans_type":0)"));
        } else if (k % 50 == 49 && strokes > 0) {
            out.push_back(edit(k, 8, R"("g_del":[)" + last + "]"));
        } else if (k % 40 == 39) {
            out.push_back(edit(k, 61, R"("g_undo_id":"e_)" + std::to_string(k) + R"(","g_undo_action_id":"e_)" +
                                          std::to_string(k - 20) + "\""));
        } else {
            out.push_back(strokeEnvelope(strokes++, "p1"));
        }
    }
    return out;
}

}  // namespace

std::string strokeEnvelope(int k, const std::string& pageId) {
    std::string points;
    for (int i = 0; i < kPointsPerStroke; ++i) {
        // Strokes start on a grid of 100 by 100 places: k = 250 starts at (0.50, 0.02) and its
        // last point is (0.5319, 0.0228). From k = 10000 the places repeat. Cutting the text to
        // six characters leaves four decimals.
        const double x = (k % 100) / 100.0 + i * 0.0011;
        const double y = (k / 100 % 100) / 100.0 + (i % 5) * 0.0007;
        points += (i ? "," : "") + std::string("[") + std::to_string(x).substr(0, 6) + "," +
                  std::to_string(y).substr(0, 6) + ",0.8]";
    }
    const std::string gid = "g_" + std::to_string(k);
    return R"({"a":{"id":"a_)" + std::to_string(k) + R"(","type":0,"state":2,"a_u_info":)" + kUser + R"(,"gid":")" +
           gid + R"("},"g":{"id":")" + gid +
           R"(","transform":null,"type":1,"delete":1,"props":{"index":0,"color":"#000000","alpha":255},)"
           R"("nl_p_x":0.1,"nl_p_y":0.1,"curWidth":3840,"curHeight":2160,"pc":"#000000","ps":3.0,"pt":2,"points":[)" +
           points + R"(]},"ts":1700000000000,"a_cp_id":")" + pageId + R"("})";
}

// The returned reference stays valid while other counts are added, because a std::map does not
// move its elements and nothing is erased. The lock is held during a build, so a second caller
// waits for the list instead of building it again.
const std::vector<std::string>& historyTexts(int count) {
    static std::mutex lock;
    static std::map<int, std::vector<std::string>> built;
    const std::lock_guard<std::mutex> guard(lock);
    auto it = built.find(count);
    if (it == built.end()) it = built.emplace(count, build(count)).first;
    return it->second;
}

const ordered_json& historyStatus() {
    static const ordered_json s =
        ordered_json::parse(R"({"cp":0,"pd":[{"id":"p1","bmmem":124416000,"bcmem":0}],"ts":5})");
    return s;
}

}  // namespace bench
