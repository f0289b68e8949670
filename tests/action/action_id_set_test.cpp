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

}  // namespace
