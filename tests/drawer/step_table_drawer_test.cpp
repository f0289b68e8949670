/*
 * Sends messages to a three-row table drawer and checks that its rows give both the handled ids
 * and the method run for each id; unknown ids and a null message run nothing.
 */
#include "painter/f_action_drawer/step_table_drawer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "message/f_simple_drawer_msg.h"

namespace {

// A drawer of three rows, the middle one claimed only.
class TableDrawer : public StepTableDrawer<TableDrawer> {
public:
    TableDrawer()
        : StepTableDrawer(nullptr, {{501, &TableDrawer::first}, {502}, {503, &TableDrawer::third}}) {}
    std::vector<int> ran;

private:
    // Packs the message id and a digit for the method into one number: 5033 is id 503 run by
    // third.
    void first(const KIVDrawerMessagePtr& m) { ran.push_back(m->messageType * 10 + 1); }
    void third(const KIVDrawerMessagePtr& m) { ran.push_back(m->messageType * 10 + 3); }
};

TEST(StepTableDrawerTest, TheTableGivesTheIdsAndRunsEachIdsOwnStep) {
    TableDrawer drawer;
    EXPECT_EQ(drawer.handledTypes, (std::vector<int>{501, 502, 503}));
    for (const int id : {503, 502, 501, 504}) {
        drawer.doingWithMessage(std::make_shared<FSimpleDrawerMsg>(id));
    }
    drawer.doingWithMessage(nullptr);
    EXPECT_EQ(drawer.ran, (std::vector<int>{5033, 5011}));
    EXPECT_TRUE(drawer.handles(502));
    EXPECT_FALSE(drawer.handles(504));
}

}  // namespace
