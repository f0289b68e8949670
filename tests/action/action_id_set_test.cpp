// An author's action ids grow a part at a time: whatever happens meanwhile, the set answers as a
// plain set of ids would.
#include "action/action_id_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

TEST(ActionIdSet, AnswersAsASetThroughGrowthsAndRemovals) {
    std::mt19937 rng(11);
    ActionIdSet set;
    std::set<QString> model;
    std::vector<QString> held;
    int next = 0;
    for (int step = 0; step < 80000; ++step) {
        if (rng() % 10 < 7 || held.empty()) {
            const QString id = QStringLiteral("p_1_a_%1_KQX_17.5").arg(next++);
            set.insert(id);
            set.insert(id);  // a second insert of the same id changes nothing
            model.insert(id);
            held.push_back(id);
        } else {
            const size_t i = rng() % held.size();
            set.remove(held[i]);
            model.erase(held[i]);
            held[i] = held.back();
            held.pop_back();
        }
        if (step % 1999 == 0) {
            ASSERT_EQ(set.size(), model.size()) << "step " << step;
            for (const QString& id : model) ASSERT_TRUE(set.contains(id)) << id.toStdString();
            ASSERT_FALSE(set.contains(QStringLiteral("p_1_a_%1_KQX_17.5").arg(next)));
        }
    }
    set.clear();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains(held.front()));
}

// The set marks empty and left slots with strings of its own: ids that look like those marks (a
// null or empty id, one of the tombstone's character) are still filed, found, kept through growths
// and removed like any other.
TEST(ActionIdSet, IdsLikeItsSlotMarksAreOrdinaryIds) {
    const QString odd[] = {QString(), QStringLiteral(""), QString(QChar(0xFFFF))};
    for (const QString& id : odd) {
        SCOPED_TRACE(id.isNull() ? "null" : id.isEmpty() ? "empty" : "tombstone-like");
        ActionIdSet set;
        set.insert(id);
        for (int i = 0; i < 5000; ++i) set.insert(QStringLiteral("a_%1").arg(i));
        EXPECT_TRUE(set.contains(id));
        EXPECT_TRUE(set.contains(QString()) == id.isEmpty());
        set.insert(id);
        EXPECT_EQ(set.size(), 5001u);
        set.remove(id);
        EXPECT_FALSE(set.contains(id));
        EXPECT_EQ(set.size(), 5000u);
        EXPECT_TRUE(set.contains(QStringLiteral("a_4999")));
    }
}

}  // namespace
