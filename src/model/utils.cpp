/*
 * Answers small questions of time, emptiness and distance, and keeps deeply nested JSON values
 * away from the library's recursive code. The depth check, the encoding check and the text excerpt
 * all walk a value with an explicit stack, so deep nesting costs heap memory rather than call
 * stack. Checks run first and throw std::invalid_argument; only a value that passed goes on to a
 * full dump. The excerpt put into such messages comes from describeValue, which hands the library
 * nothing but keys and scalars.
 */
#include "model/utils.h"

#include <algorithm>
#include <utility>

#include "model/f_global_data_manager.h"
#include "platform/wb_clock.h"

qint64 Utils::getCurrentTS() { return WbClock::nowMs(); }

bool Utils::isPathEmpty(const QPainterPath& path) {
    // A perfectly horizontal line counts as empty: from (0, 0) to (10, 0) top equals bottom,
    // whatever its length.
    const QRectF b = path.boundingRect();
    return b.left() >= b.right() || b.top() >= b.bottom();
}

void Utils::throwNotConvertible() { throw std::invalid_argument("无法转换为指定的数值类型"); }

// Must run before the value is copied or dumped. getValue calls it inside its try block, so the
// throw ends as a log line and the default.
void Utils::refuseTooDeep(const std::string& key, const ordered_json& value) {
    if (nestedDeeperThan(value, kMaxNesting)) {
        throw std::invalid_argument("\"" + key + "\" is nested too deeply: " + describeValue(value));
    }
}

void Utils::checkEncodable(const ordered_json& value) {
    // Depth first with an explicit stack: the value may come from a peer.
    std::vector<std::pair<const ordered_json*, std::size_t>> stack{{&value, 1}};
    while (!stack.empty()) {
        const auto [v, depth] = stack.back();
        stack.pop_back();
        if (v->is_number_float() && !std::isfinite(v->get<double>())) {
            throw std::invalid_argument("convertComplexMapToJson: a number is not finite");
        }
        if (!v->is_structured()) continue;
        // The root has depth 1, so 256 nested levels pass and a list or map at level 257 throws;
        // scalars below the last level are still allowed.
        if (depth > kMaxNesting) {
            throw std::invalid_argument("convertComplexMapToJson: nested too deeply");
        }
        for (const auto& element : *v) stack.emplace_back(&element, depth + 1);
    }
}

std::string Utils::convertComplexMapToJson(const ordered_json& map) {
    checkEncodable(map);
    // Compact text; invalid UTF-8 becomes the replacement character, where the library's default
    // handler would throw.
    return map.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

bool Utils::nestedDeeperThan(const ordered_json& value, std::size_t maxDepth) {
    std::vector<std::pair<const ordered_json*, std::size_t>> stack{{&value, 0}};
    while (!stack.empty()) {
        const auto [v, depth] = stack.back();
        stack.pop_back();
        if (!v->is_structured()) continue;
        // The root counts as level 1: with maxDepth 1, [1] passes and [[1]] returns true.
        if (depth + 1 > maxDepth) return true;
        for (const auto& element : *v) {
            // Scalars add no level, so a long flat list leaves the stack empty.
            if (element.is_structured()) stack.emplace_back(&element, depth + 1);
        }
    }
    return false;
}

namespace {

std::string scalarText(const ordered_json& v, std::size_t room, bool& cut) {
    if (v.is_string()) {
        // Only the prefix is escaped; a cut inside a UTF-8 sequence is replaced, not thrown on.
        const auto& s = v.get_ref<const std::string&>();
        cut = cut || s.size() > room;
        const ordered_json prefix = s.size() > room ? s.substr(0, room) : s;
        return prefix.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    }
    return v.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace

std::string Utils::describeValue(const ordered_json& value, std::size_t maxChars) {
    std::string out;
    bool cut = false;
    struct Frame {
        const ordered_json* v;
        ordered_json::const_iterator it;
        bool first;
    };
    // One frame for each list or map still open. Each pass either writes the pending value in next
    // or advances the innermost frame, so the length limit is tested between steps.
    std::vector<Frame> stack;
    const ordered_json* next = &value;
    bool nextHasKey = false;
    std::string nextKey;
    while (out.size() < maxChars) {
        if (next) {
            if (nextHasKey) {
                out += ordered_json(nextKey).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
                out += ':';
            }
            if (next->is_structured()) {
                out += next->is_object() ? '{' : '[';
                stack.push_back({next, next->cbegin(), true});
            } else {
                // A long key may already have passed maxChars; without the min the unsigned
                // subtraction would wrap to a huge room.
                out += scalarText(*next, maxChars - std::min(out.size(), maxChars), cut);
            }
            next = nullptr;
            continue;
        }
        if (stack.empty()) return out;
        Frame& top = stack.back();
        if (top.it == top.v->cend()) {
            out += top.v->is_object() ? '}' : ']';
            stack.pop_back();
            continue;
        }
        if (!top.first) out += ',';
        top.first = false;
        next = &*top.it;
        nextHasKey = top.v->is_object();
        if (nextHasKey) nextKey = top.it.key();
        ++top.it;
    }
    // Text that ends exactly at the limit is complete only if every bracket was closed; otherwise
    // it gets the dots.
    if (!next && stack.empty() && !cut && out.size() <= maxChars) return out;
    if (out.size() > maxChars) {
        out.resize(maxChars);
        // A cut inside a UTF-8 sequence would make the message itself invalid text.
        std::size_t i = out.size();
        std::size_t continuation = 0;
        while (i > 0 && (static_cast<unsigned char>(out[i - 1]) & 0xC0) == 0x80 && continuation < 3) {
            --i;
            ++continuation;
        }
        if (i > 0) {
            const auto lead = static_cast<unsigned char>(out[i - 1]);
            // Continuation bytes the lead byte calls for. If "é" (C3 A9) is cut after C3, need is
            // 1 but continuation is 0, so C3 is dropped; with both bytes present it stays.
            const std::size_t need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
            if (lead < 0x80) {
                out.resize(i);
            } else if (need != continuation) {
                out.resize(i - 1);
            }
        }
    }
    return out + "...";
}

bool Utils::isUsableRelative(double v) { return std::isfinite(v) && std::abs(v) <= 1e5; }

double Utils::distanceOf(QPointF a, QPointF b) {
    double dx = b.x() - a.x();
    double dy = b.y() - a.y();
    // NaN fails "<= 1", so it leaves the distance unscaled.
    if (a.x() <= 1 && a.y() <= 1 && b.x() <= 1 && b.y() <= 1) {
        // Each axis is scaled on its own before the root: (0, 0) to (0.5, 0.5) on an 800 x 600
        // drawer gives 400 and 300, hence 500.
        const GlobalDataManager& g = GlobalDataManager::instance();
        dx *= g.drawerWidth;
        dy *= g.drawerHeight;
    }
    return std::sqrt(dx * dx + dy * dy);
}
