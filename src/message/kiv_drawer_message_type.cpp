/*
 * Maps message type ids to their names through a table generated from the kinds macro; initialize
 * must fill the map first, since until then nameOf answers "UNKNOWN" for every id.
 */
#include "message/kiv_drawer_message_type.h"

#include <map>
#include <utility>

namespace {

// id/label pairs in list order, so a repeated id keeps its later label.
#define WB_DRAWER_MESSAGE_LABEL(name, id) {id, #name},
constexpr std::pair<int, const char*> kLabels[] = {WB_DRAWER_MESSAGE_KINDS(WB_DRAWER_MESSAGE_LABEL)};
#undef WB_DRAWER_MESSAGE_LABEL

// The local static is built on first call, so it doesn't depend on initialization order between
// source files.
std::map<int, QString>& labelMap() {
    static std::map<int, QString> map;
    return map;
}

}  // namespace

void KIVDrawerMessageType::initialize() {
    auto& map = labelMap();
    map.clear();
    for (const auto& [id, label] : kLabels) {
        // Assignment overwrites an earlier label, whereas insert would keep the first one.
        map[id] = QString::fromLatin1(label);
    }
}

QString KIVDrawerMessageType::nameOf(int id) {
    const auto& map = labelMap();
    const auto it = map.find(id);
    return it == map.end() ? QStringLiteral("UNKNOWN") : it->second;
}

void KIVDrawerMessageType::resetForTest() { labelMap().clear(); }
