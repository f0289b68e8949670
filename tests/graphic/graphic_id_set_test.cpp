// The id set grows a part at a time (a next table made ready, then filled from the old one over
// the following inserts): whatever happens meanwhile, it answers as a plain map of ids would.
#include "graphic/graphic_id_set.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "graphic/f_graphic_manager.h"
#include "page/f_page.h"
#include "sample_graphic.h"

namespace {

TEST(GraphicIdSet, AnswersAsAMapThroughGrowthsRemovalsRenamesAndReserves) {
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "room reserved first" : "growing as it goes");
        std::mt19937 rng(7);
        GraphicIdSet set;
        if (reserved) set.reserve(30000);
        std::map<QString, FGraphicPtr> model;
        std::vector<FGraphicPtr> filed;
        int next = 0;
        for (int step = 0; step < 60000; ++step) {
            const int roll = int(rng() % 10);
            if (roll < 7 || filed.empty()) {
                auto g = sample(QStringLiteral("g_%1").arg(next++));
                set.insert(g);
                model[g->gid] = g;
                filed.push_back(g);
            } else if (roll < 9) {
                const size_t i = rng() % filed.size();
                set.remove(filed[i].get());
                model.erase(filed[i]->gid);
                filed[i] = filed.back();
                filed.pop_back();
            } else {
                // A graphic whose id changes while filed can still be unfiled.
                const size_t i = rng() % filed.size();
                model.erase(filed[i]->gid);
                filed[i]->gid += QStringLiteral("_renamed");
                set.remove(filed[i].get());
                filed[i] = filed.back();
                filed.pop_back();
            }
            if (step % 997 == 0) {
                ASSERT_EQ(set.size(), model.size()) << "step " << step;
                for (const auto& [id, g] : model) {
                    const FGraphicPtr* found = set.find(id);
                    ASSERT_TRUE(found && *found == g) << id.toStdString() << " at step " << step;
                }
                ASSERT_FALSE(set.contains(QStringLiteral("g_%1").arg(next)));
            }
        }
    }
}

// A page filled past several growths of its containers, with room reserved or not, keeps its
// graphics in order and finds each by id and by place.
TEST(GraphicIdSet, APageFilledPastItsGrowthsFindsEveryGraphic) {
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "reserved" : "growing");
        auto page = FPage::create();
        FGraphicManager& m = *page->graphicManager;
        if (reserved) m.reserve(5000);
        std::vector<FGraphicPtr> added;
        for (int i = 0; i < 20000; ++i) {
            added.push_back(sample(QStringLiteral("s%1").arg(i), 0, i % 2 ? 0xFF000000 : 0xFFFF0000));
            m.addGraphic(added.back());
        }
        ASSERT_EQ(m.drawingList.size(), 20000);
        ASSERT_EQ(m.allGraphics.size(), 20000);
        EXPECT_EQ(m.autoColorGraphics.size(), 10000);
        for (int i = 0; i < 20000; i += 7) {
            EXPECT_EQ(m.drawingList[i], added[size_t(i)]);
            EXPECT_EQ(m.allGraphics[i], added[size_t(i)]);
            EXPECT_EQ(m.getGraphicById(added[size_t(i)]->gid), added[size_t(i)]);
        }
        EXPECT_EQ(m.gidSet.size(), 20000u);
    }
}

}  // namespace
