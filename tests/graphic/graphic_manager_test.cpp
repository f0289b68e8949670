/*
 * Checks the graphic manager of a page by filing sample graphics, calling one operation at a time
 * and comparing the ids left in its lists. Fixture tests take a fresh page and reset the
 * process-wide state around each case, because the label colour position, the clock and the global
 * data outlive a page. Restoring the order of many graphics is compared with a slow reference
 * model over seeded random lists. The last test runs without the fixture and watches the name
 * label checker start, keep running and stop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "graphic/f_graphic_manager.h"
#include "model/f_constants.h"
#include "model/f_global_data_manager.h"
#include "model/f_userinfo.h"
#include "page/f_page.h"
#include "platform/wb_clock.h"
#include "sample_graphic.h"
#include "support/test_support.h"

namespace {

// Reduces a list to its ids in order, so one comparison covers content, order and count.
QStringList ids(const QList<FGraphicPtr>& list) {
    QStringList out;
    for (const auto& g : list) {
        out << g->gid;
    }
    return out;
}

// The manager reference is initialised from the page, so the page must stay declared before it.
// Both are built before SetUp runs.
class GraphicManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalDataManager::resetForTest();
        FGraphicManager::resetColorIndexForTest();
    }
    void TearDown() override {
        WbClock::resetForTest();
        GlobalDataManager::resetForTest();
    }
    FPagePtr page = FPage::create();
    FGraphicManager& m = *page->graphicManager;

    // Files the names in the order given, so the first one lies lowest in the stack, and returns
    // the graphics for later calls to refer to.
    QList<FGraphicPtr> fill(std::initializer_list<const char*> names) {
        QList<FGraphicPtr> out;
        for (const char* n : names) {
            out << sample(QString::fromLatin1(n));
            m.addGraphic(out.back());
        }
        return out;
    }
};

TEST_F(GraphicManagerTest, FilesByKind) {
    auto a = sample("a");
    auto live = sample("live", FGraphic::kindInProgress);
    auto label = sample("label", FGraphic::kindNameLabel);
    EXPECT_EQ(m.addGraphic(a), 1);
    EXPECT_EQ(a->index, 0);
    // A stroke in progress goes to its own list, so the result stays 1; the label does count and
    // raises it to 2, though it gets index -1 instead of a place.
    EXPECT_EQ(m.addGraphic(live), 1);
    EXPECT_EQ(m.getGraphicById("live"), live);
    EXPECT_EQ(ids(m.allGraphics), QStringList{"a"});
    EXPECT_EQ(m.addGraphic(label), 2);
    EXPECT_EQ(label->index, -1);
    EXPECT_EQ(ids(m.nameLabels), QStringList{"label"});
    EXPECT_TRUE(m.nameLabelChecker->isRunning);
    EXPECT_EQ(ids(m.inProgressList), QStringList{"live"});

    m.removeGraphic(label);
    EXPECT_FALSE(label->visible);
    EXPECT_TRUE(m.nameLabels.isEmpty());
    EXPECT_FALSE(m.nameLabelChecker->isRunning);

    // A finished stroke is filed again, on top, with kind 1.
    m.removeGraphic(live);
    // The kind has to change before the graphic is filed again, since filing picks the lists by
    // kind.
    live->kind = FGraphic::kindFinishedTrace;
    m.addGraphic(live);
    EXPECT_EQ(ids(m.drawingList), (QStringList{"a", "live"}));
    EXPECT_EQ(live->index, 1);
}

TEST_F(GraphicManagerTest, DuplicateIdIsRefusedAndReAddingFilesAnew) {
    auto list = fill({"a", "b"});
    testsupport::LogCapture log;
    EXPECT_EQ(m.addGraphic(list[0]), 2);
    EXPECT_TRUE(log.contains("graph with ID a already exists, skipping."));
    EXPECT_EQ(ids(m.drawingList), (QStringList{"a", "b"}));
    EXPECT_EQ(m.allGraphics.size(), 2);
    // Once removed, the id is free again. The graphic is appended as a new one, so its index
    // becomes 1 rather than the 0 it had before.
    m.removeGraphic(list[0]);
    m.addGraphic(list[0]);
    EXPECT_EQ(ids(m.drawingList), (QStringList{"b", "a"}));
    EXPECT_EQ(list[0]->index, 1);
}

TEST_F(GraphicManagerTest, ZOrderOperations) {
    auto g = fill({"A", "B", "C", "D"});
    // The arguments are given in reverse on purpose: B and A arrive on top as A, B, so the moved
    // graphics keep their order in the stack, not that of the call.
    m.bringToFront({g[1], g[0]});
    EXPECT_EQ(ids(m.drawingList), (QStringList{"C", "D", "A", "B"}));

    m.drawingList = {g[0], g[1], g[2], g[3]};
    m.sendToBack({g[3], g[2]});
    EXPECT_EQ(ids(m.drawingList), (QStringList{"C", "D", "A", "B"}));

    m.drawingList = {g[0], g[1], g[2], g[3]};
    m.bringToFrontTemporary({g[0]});
    EXPECT_EQ(ids(m.drawingList), (QStringList{"B", "C", "D", "A"}));
    // A second save would record place 3 over the original 0, and the restore below would then
    // leave A on top.
    m.bringToFrontTemporary({g[0]});  // already saved: stays
    m.restoreFromFront({g[0]});
    EXPECT_EQ(ids(m.drawingList), (QStringList{"A", "B", "C", "D"}));
    EXPECT_TRUE(m.savedIndices.empty());

    m.drawingList = {g[0], g[1], g[2]};
    // Index 10 is past the end of a list of three, so D is appended.
    g[3]->index = 10;
    m.restoreOrder({g[3]});
    EXPECT_EQ(ids(m.drawingList), (QStringList{"A", "B", "C", "D"}));

    m.bringToFrontTemporary({g[1]});
    m.clearRestoreFlags({g[1]});
    EXPECT_TRUE(m.savedIndices.empty());
    m.bringToFront({});
    EXPECT_EQ(m.drawingList.size(), 4);

    // Name labels take no place in the stack.
    auto label = sample("L", FGraphic::kindNameLabel);
    m.drawingList = {g[0], label, g[1], g[2]};
    // C sits at list position 3 but at place 2, as the label before it is not counted. A label's
    // own position is the number of other graphics below it, and a graphic not in the list gives
    // -1.
    EXPECT_EQ(m.stackPosition(g[2]), 2);
    EXPECT_EQ(m.stackPosition(label), 1);
    EXPECT_EQ(m.stackPosition(g[3]), -1);
    // A takes place 0, the label is skipped and B takes place 1, so D goes in just before B and
    // after the label.
    g[3]->index = 1;
    m.restoreOrder({g[3]});
    EXPECT_EQ(ids(m.drawingList), (QStringList{"A", "L", "D", "B", "C"}));
    // A is taken out before it is placed. D, B and C then fill places 0 to 2, none reaches 3, and
    // A goes to the end.
    g[0]->index = 3;
    m.restoreOrder({g[0]});
    EXPECT_EQ(ids(m.drawingList), (QStringList{"L", "D", "B", "C", "A"}));
}

// restoreOrder puts graphics at their places one after another, lowest index first; however many
// it places, the result is that of placing them one at a time (the reference below), labels taking
// no place, indices below 0 or past the end clamped, a graphic named twice placed once.
TEST_F(GraphicManagerTest, RestoreOrderOfManyGraphicsPlacesThemOneAfterAnother) {
    const auto reference = [](QList<FGraphicPtr> list, const QList<FGraphicPtr>& graphics) {
        QList<FGraphicPtr> ordered = graphics;
        // The stable sort keeps the given order for equal indices, which decides the result: X
        // then Y, both with index 1, go into A, B as A, X, B and then A, Y, X, B.
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a->index < b->index; });
        QList<FGraphicPtr> once;
        QSet<const FGraphic*> seen;
        for (const auto& g : ordered) {
            if (!seen.contains(g.get())) once << g;
            seen.insert(g.get());
        }
        ordered = once;
        // All moved graphics leave the list before the first is placed, so places are counted
        // among the remaining ones only. Graphics that were not in the list are unaffected by this
        // step.
        for (const auto& g : ordered) list.removeOne(g);
        for (const auto& g : ordered) {
            // The end is the default, which covers an index past the last place as well as a list
            // that is empty or holds only labels.
            qsizetype at = list.size();
            for (qsizetype i = 0, place = 0; i < list.size(); ++i) {
                if (list[i]->kind == FGraphic::kindNameLabel) continue;
                // The place is compared first and counted afterwards. An index of -3 already
                // matches at place 0, so the graphic lands before the first one that is not a
                // label, yet after any leading labels.
                if (place++ >= g->index) {
                    at = i;
                    break;
                }
            }
            list.insert(at, g);
        }
        return list;
    };
    // The fixed seed repeats the same lists on each run, so the size and round printed on a
    // failure are enough to find the case again.
    std::mt19937 random(7);
    for (const int size : {0, 3, 70, 400}) {
        for (int round = 0; round < 20; ++round) {
            QList<FGraphicPtr> list;
            for (int i = 0; i < size; ++i) {
                const bool label = random() % 10 == 0;
                list << sample(QStringLiteral("g%1").arg(i), label ? FGraphic::kindNameLabel : FGraphic::kindNormal);
            }
            QList<FGraphicPtr> moved;
            const int count = size == 0 ? 2 : int(random() % std::uint32_t(size + 1));
            for (int i = 0; i < count; ++i) {
                // Some are not in the list yet; some are named twice.
                const FGraphicPtr g = size == 0 || random() % 8 == 0 ? sample(QStringLiteral("new%1").arg(i))
                                                                     : list[qsizetype(random() % std::uint32_t(size))];
                // Indices run from -5 to size + 4, reaching past both ends. A graphic picked twice
                // is one shared object, so both entries carry the index drawn last.
                g->index = int(random() % std::uint32_t(size + 10)) - 5;
                moved << g;
            }
            m.drawingList = list;
            // The reference works on its own copy of the list and reads the indices before
            // restoreOrder is handed the same graphics.
            const QList<FGraphicPtr> expected = reference(list, moved);
            m.restoreOrder(moved);
            ASSERT_EQ(ids(m.drawingList), ids(expected)) << size << " " << round;
        }
    }
}

// Every graphic the lists hold is found by its id through the id table: in progress, finished,
// re-filed, a label; once it left the lists (removed, labels cleared, page cleared) it is not.
TEST_F(GraphicManagerTest, LookupsFindEveryGraphicTheListsHold) {
    auto a = sample("a");
    auto live = sample("live", FGraphic::kindInProgress);
    auto label = sample("label", FGraphic::kindNameLabel);
    for (const auto& g : {a, live, label}) m.addGraphic(g);
    for (const auto& g : {a, live, label}) EXPECT_EQ(m.getGraphicById(g->gid), g) << g->gid.toStdString();

    // The stroke ends: filed again as finished, still found; its old place holds nothing else.
    m.removeGraphic(live);
    EXPECT_EQ(m.getGraphicById("live"), nullptr);
    live->kind = FGraphic::kindFinishedTrace;
    m.addGraphic(live);
    EXPECT_EQ(m.getGraphicById("live"), live);

    m.clearAllNameLabel();
    EXPECT_EQ(m.getGraphicById("label"), nullptr);
    EXPECT_EQ(m.getGraphicById("a"), a);
    m.removeGraphic(a);
    EXPECT_EQ(m.getGraphicById("a"), nullptr);
    m.clearAll();
    EXPECT_EQ(m.getGraphicById("live"), nullptr);
}

TEST_F(GraphicManagerTest, LookupsAnswerNone) {
    auto g = fill({"A"});
    auto label = sample("L", FGraphic::kindNameLabel);
    label->targetGid = "A";
    label->type = 42;
    m.addGraphic(label);
    // A label is looked up here by the id of the graphic it belongs to, not by its own id "L".
    EXPECT_EQ(m.getNameLableGraphicById("A"), label);
    EXPECT_EQ(m.getNameLableGraphicById("X"), nullptr);
    EXPECT_EQ(m.getGraphicById("X"), nullptr);
    // Removing null is accepted and leaves the lists as they are.
    m.removeGraphic(nullptr);
    m.clearAllNameLabel();
    EXPECT_EQ(ids(m.drawingList), QStringList{"A"});
    EXPECT_FALSE(m.nameLabelChecker->isRunning);
}

TEST_F(GraphicManagerTest, NameLabelThrottle) {
    auto user = FUserInfo::create("u1", FRoleType::owner, "n");
    // Each pair is a clock offset and the expected answer. A call 4000 after the accepted one is
    // still refused, 7200 after it passes, and 10300 is refused because only 3100 have gone by
    // since that second acceptance.
    const std::pair<qint64, bool> calls[] = {
        {0, true}, {2000, false}, {4000, false}, {7200, true}, {10300, false}};
    for (const auto& [t, expected] : calls) {
        WbClock::setFixedForTest(1'000'000 + t);
        EXPECT_EQ(m.canBeCreateNameLabel(*user), expected) << t;
    }
}

// A manager remembers the colour it gave a user, but the position in the rotation is shared by all
// pages. The other page therefore gives u1 the third colour, and u3 wraps round to the first. The
// expected values hold only because SetUp resets that position.
TEST_F(GraphicManagerTest, NameLabelColoursRotateAcrossPages) {
    auto other = FPage::create();
    EXPECT_EQ(m.getNextColor("u1"), "#077DFF");
    EXPECT_EQ(m.getNextColor("u2"), "#24B353");
    EXPECT_EQ(m.getNextColor("u1"), "#077DFF");
    EXPECT_EQ(other->graphicManager->getNextColor("u1"), "#FF4F47");
    EXPECT_EQ(m.getNextColor("u3"), "#077DFF");
}

TEST_F(GraphicManagerTest, AutoColourFollowsTheBackground) {
    auto white = sample("w", 0, 0xFFFFFFFF);
    auto black = sample("b", 0, 0xFF000000);
    auto almost = sample("x", 0, 0xFE000000);
    auto recoloured = sample("r", 0, 0xFF000000);
    for (const auto& g : {white, black, almost, recoloured}) {
        m.addGraphic(g);
    }
    // Opaque white and opaque black are collected when filed; the graphic with alpha FE is not,
    // although it is black otherwise.
    EXPECT_EQ(m.autoColorGraphics.size(), 3);
    EXPECT_FALSE(FGraphicManager::canBeAdd2AutoUpdateColorSet(almost.get()));
    // It stays in the collected set, but its colour is no longer black or white, so the updates
    // below must leave it alone.
    recoloured->color = 0xFF00FF00;  // the user's choice since filing

    page->bgDrawable = std::make_shared<SampleBackground>(DefaultBgColors::LightBgColor());
    m.updateAutoColorGraphics();
    EXPECT_EQ(white->color, 0xFF000000);
    EXPECT_EQ(black->color, 0xFF000000);
    EXPECT_EQ(recoloured->color, 0xFF00FF00);

    page->bgDrawable = std::make_shared<SampleBackground>(DefaultBgColors::DarkBgColor());
    m.updateAutoColorGraphics();
    EXPECT_EQ(white->color, 0xFFFFFFFF);
    EXPECT_EQ(black->color, 0xFFFFFFFF);
    EXPECT_EQ(almost->color, 0xFE000000);

    // With this flag set, white stays white even on the light background that turned it black
    // earlier. The flag is global, and TearDown resets it.
    GlobalDataManager::instance().isInfinity = true;
    page->bgDrawable = std::make_shared<SampleBackground>(DefaultBgColors::LightBgColor());
    m.updateAutoColorGraphics();
    EXPECT_EQ(white->color, 0xFFFFFFFF);
}

}  // namespace

namespace {

TEST(NameLabelChecker, RunsWhileLabelsAreFiledAndStopsByItself) {
    auto page = FPage::create();
    FGraphicManager& m = *page->graphicManager;
    testsupport::LogCapture log;
    auto label = sample("L", FGraphic::kindNameLabel);
    m.addGraphic(label);
    EXPECT_TRUE(log.contains("-------- nameLabel checker startIfNecessary 创建了新的thread (Timer)"));
    // Several passes go by; the loop keeps going while a label is filed.
    EXPECT_FALSE(testsupport::waitUntil([&] { return !m.nameLabelChecker->isRunning; }, 80));
    // Emptying the list directly, without removeGraphic, leaves it to the checker's own loop to
    // notice and stop.
    m.nameLabels.clear();  // the next pass finds no label left
    EXPECT_TRUE(testsupport::waitUntil([&] { return !m.nameLabelChecker->isRunning; }));
    EXPECT_TRUE(log.contains("-------- nameLabel checker release"));
    // The first start message contains the text searched for below, so without clearing, that
    // check would pass even if nothing started again.
    log.clear();
    // The label was only taken out of one list by hand; removing it properly frees its id, which
    // addGraphic would otherwise refuse as a duplicate.
    m.removeGraphic(label);
    m.addGraphic(label);
    EXPECT_TRUE(m.nameLabelChecker->isRunning);
    EXPECT_TRUE(log.contains("startIfNecessary"));
}

}  // namespace
