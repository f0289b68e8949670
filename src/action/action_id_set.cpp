#include "action/action_id_set.h"

#include <QHash>

namespace {

// The tombstone's characters: no id the set files points into them.
constexpr char16_t kLeftMark[] = u"\uFFFF";
// What an empty id is filed as, since a null string marks an empty slot. It compares and hashes as
// a null one does.
constexpr char16_t kEmptyId[] = u"";

const QChar* leftMark() { return reinterpret_cast<const QChar*>(kLeftMark); }

}  // namespace

std::size_t ActionIdSet::Traits::hash(const QString& id) { return qHash(id); }

bool ActionIdSet::Traits::isLeft(const QString& id) { return id.constData() == leftMark(); }

void ActionIdSet::Traits::leave(QString& id) { id = QString::fromRawData(leftMark(), 1); }

bool ActionIdSet::contains(const QString& id) const {
    return ids.find(qHash(id), [&](const QString& filed) { return filed == id; }) != nullptr;
}

void ActionIdSet::insert(const QString& id) {
    const std::size_t hash = qHash(id);
    if (ids.find(hash, [&](const QString& filed) { return filed == id; })) return;
    ids.insert(id.isNull() ? QString::fromRawData(reinterpret_cast<const QChar*>(kEmptyId), 0) : id, hash);
}

void ActionIdSet::remove(const QString& id) {
    if (QString* filed = ids.find(qHash(id), [&](const QString& f) { return f == id; })) ids.erase(filed);
}
