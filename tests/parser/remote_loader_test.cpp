/*
 * Checks remote records by loading envelope texts and looking at the pages, lines and history that
 * result, and by comparing saved texts. Envelopes reach the loader as a whole history, as an
 * increment on an existing board, or singly. The loader keeps state between calls: the newest
 * status time, the page manager a history built, and copies still being worked off. The order of
 * loads within a test therefore matters, and later steps often build on what earlier ones left.
 */
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <tuple>

#include "action/f_action_copy.h"
#include "action/f_action_delete.h"
#include "action/f_action_draw_line.h"
#include "action/f_action_manager.h"
#include "action/f_action_transform_graphic.h"
#include "action/f_action_undo4_remote.h"
#include "action/f_user_action_queue.h"
#include "graphic/f_graphic_circle.h"
#include "graphic/f_graphic_line.h"
#include "message/drawer_message_sink.h"
#include "message/kiv_drawer_message.h"
#include "message/kiv_drawer_message_type.h"
#include "parser/action/copy/f_action_copy_loader.h"
#include "parser/f_simple_loader4_remote.h"
#include "parser/f_simple_saver4_remote.h"
#include "parser_test_support.h"
#include "platform/record_text.h"
#include "platform/wb_matrix.h"

using namespace parsertest;

namespace {

// The author is not the local user "1001". The text says isCacheMsg is false, so a test that finds
// it true knows the value did not come from the text.
const std::string kUser = R"({"id":"2002","roleType":2,"isRemoteMode":false,"nickName":"Bob","isCacheMsg":false})";

std::string lineEnvelope(const std::string& actionId, const std::string& gid, const std::string& pageId = "p1") {
    // The ids are pasted in unescaped, so they must hold no quotes or backslashes. The line starts
    // at x = 0.1, which is the value later tests compare: 0.1 unmoved, 0.2 after one move.
    return R"({"a":{"id":")" + actionId + R"(","type":14,"state":2,"a_u_info":)" + kUser + R"(,"gid":")" + gid +
           R"("},"g":{"id":")" + gid +
           R"(","transform":null,"type":9,"delete":1,"props":{"index":0},"nl_p_x":0.1,"nl_p_y":0.1,)"
           R"("curWidth":3840,"curHeight":2160,"pc":"#000000","ps":3.0,"pps":[0.1,0.1],"ppe":[0.2,0.2],"pt":9},)"
           R"("ts":1,"a_cp_id":")" +
           pageId + R"("})";
}
std::string editEnvelope(const std::string& actionId, int type, const std::string& keys) {
    // `keys` is raw JSON placed after a comma, so it needs at least one member and no comma of its
    // own at the start. The page is fixed to p1, and there is no "g" because editing actions carry
    // no graphic record.
    return R"({"a":{"id":")" + actionId + R"(","type":)" + std::to_string(type) + R"(,"state":2,"a_u_info":)" +
           kUser + "," + keys + R"(},"ts":2,"a_cp_id":"p1"})";
}
std::string moveEnvelope(const std::string& actionId) {
    // The last two numbers of m_list shift by 0.1 each way and the rest is the identity. Applying
    // it twice would put a line's start at 0.3 instead of 0.2, so a repeated move shows up in the
    // coordinates.
    return editEnvelope(actionId, 7, R"("curWidth":3840,"curHeight":2160,"g_id_list":["g1"],"m_list":[1,0,0,1,0.1,0.1],"g_trans_type":0)");
}

class RemoteTest : public ParserTest {
protected:
    FSimpleSaver4Remote saver;
    FSimpleLoader4Remote loader;

    // Builds a board with the given pages; a negative `selected` leaves it without a selection.
    // The action managers refer to the board weakly, so the caller has to keep the returned
    // pointer for as long as the pages need their delegate.
    std::shared_ptr<FPageManager> managerWith(const QStringList& ids, int selected = 0) {
        auto m = std::make_shared<FPageManager>(1600, 900);
        for (const QString& id : ids) {
            FPagePtr p = page(id);
            p->actionManager->delegate = m;
            m->addPage(p);
        }
        m->pageListeners.push_back(&listener);
        if (selected >= 0) m->selectPage(selected);
        // Selecting a page above may itself be reported, so the list is emptied and a test sees
        // just the events it causes.
        listener.events.clear();
        return m;
    }
    static QStringList idsOf(const FPageManager& m) {
        QStringList out;
        for (const auto& p : m.pages) out << p->id;
        return out;
    }
    static int historySize(const FPage& p) { return static_cast<int>(p.actionManager->getActions().size()); }
    // Gives null both when the gid is unknown and when the graphic is not a line, so one check
    // covers presence and kind.
    static std::shared_ptr<FGraphicLine> lineOf(const FPagePtr& p, const QString& gid) {
        return std::dynamic_pointer_cast<FGraphicLine>(p->graphicManager->getGraphicById(gid));
    }
    // Events read as "old>new" page ids, for example "A>B". Every manager built by the fixture
    // reports to this one listener.
    SelectionListener listener;
};

TEST_F(RemoteTest, EnvelopeStatusAndCanvasSizeTexts) {
    FPagePtr p = page();
    auto line = add<FGraphicLine>(p, "g1");
    auto draw = std::make_shared<FActionDrawLine>(p);
    draw->id = "A1";
    draw->graphic = line;
    const ordered_json envelope = saver.saveAction4Remote(draw, 1700000000000);
    // The inner texts come from the action and graphic savers themselves, so what is pinned down
    // here is the frame around them: the keys a, g, ts and a_cp_id in that order, with the time
    // passed in.
    EXPECT_EQ(envelope.dump(), R"({"a":)" + saver.actionManagerSaver->getActionSaver(14)->save4Remote(draw)->dump() +
                                   R"(,"g":)" + saver.getGraphicSaver(9)->save4Remote(line)->dump() +
                                   R"(,"ts":1700000000000,"a_cp_id":"p1"})");
    auto del = std::make_shared<FActionDelete>(p);
    del->id = "D1";
    // Without an author the key stays, holding null, and without a graphic the "g" key is left out
    // altogether.
    EXPECT_EQ(saver.saveAction4Remote(del, 5).dump(),
              R"({"a":{"id":"D1","type":8,"state":0,"a_u_info":null,"g_del":[]},"ts":5,"a_cp_id":"p1"})");

    const auto m = managerWith({"A", "B"}, 1);
    // The status takes its time from the stopped clock rather than from an argument, and "cp" is
    // the selected index, here 1 for page B.
    EXPECT_EQ(saver.saveWBStatus4Remote(m).dump(), R"({"cp":1,"pd":[)" + saver.savePageEntry(*m->pages[0]).dump() +
                                                       "," + saver.savePageEntry(*m->pages[1]).dump() +
                                                       R"(],"ts":1700000012345})");
    EXPECT_EQ(saver.saveWBStatus4Remote(nullptr).dump(), R"({"cp":null,"pd":[],"ts":1700000012345})");
    EXPECT_EQ(saver.saveWBCanvasSize4Remote(1920, 1080, 1).dump(), R"({"ws_w":1920,"ws_h":1080,"type":1})");

    // A fraction is cut, so 1920.7 becomes 1920. One unusable side is enough to refuse the pair:
    // zero, negative, too large, given as text or absent. There is no fallback to a default size.
    const std::vector<std::pair<const char*, std::optional<QSize>>> sizes = {
        {R"({"ws_w":1920,"ws_h":1080})", QSize(1920, 1080)}, {R"({"ws_w":1920.7,"ws_h":1080})", QSize(1920, 1080)},
        {R"({"ws_w":0,"ws_h":1080})", std::nullopt},        {R"({"ws_w":-5,"ws_h":1080})", std::nullopt},
        {R"({"ws_w":200000,"ws_h":1080})", std::nullopt},   {R"({"ws_w":"1920","ws_h":1080})", std::nullopt},
        {R"({"ws_h":1080})", std::nullopt}};
    for (const auto& [text, size] : sizes) EXPECT_EQ(FSimpleLoader4Remote::readCanvasSize(J(text)), size) << text;
}

TEST_F(RemoteTest, StatusRecordsReorderRemoveAndAddPages) {
    auto m = managerWith({"A", "B", "C"}, 0);
    // The record's list is the whole truth about the pages: C is not named and goes, D is unknown
    // and is made, and the order becomes B, D, A.
    loader.loadDataForWBStatus(J(R"({"cp":0,"pd":[{"id":"B"},{"id":"D"},{"id":"A"}],"ts":10})"), m);
    EXPECT_EQ(idsOf(*m), (QStringList{"B", "D", "A"}));
    EXPECT_EQ(loader.latestStatusTs, 10);
    // A page made by a status needs the same link to its board as one added by hand.
    EXPECT_EQ(m->pages[1]->actionManager->delegate.lock(), m);
    // The page on screen was A; B now stands at index 0 and the listeners hear of it.
    EXPECT_EQ(listener.events, QStringList{"A>B"});

    listener.events.clear();
    // A status must be strictly newer to count. This one has the same time, 10, and would
    // otherwise drop B and D.
    loader.loadDataForWBStatus(J(R"({"cp":1,"pd":[{"id":"A"}],"ts":10})"), m);  // not newer
    EXPECT_EQ(idsOf(*m), (QStringList{"B", "D", "A"}));
    EXPECT_TRUE(listener.events.isEmpty());

    // Entries without ids name no page: nothing is removed.
    loader.loadDataForWBStatus(J(R"({"cp":0,"pd":[{"bgt":8},{"x":1}],"ts":11})"), m);
    EXPECT_EQ(idsOf(*m), (QStringList{"B", "D", "A"}));
    // The record still counts as seen: its time is taken over although it changed no page.
    EXPECT_EQ(loader.latestStatusTs, 11);

    // The page on screen removed while the index stays 0.
    loader.loadDataForWBStatus(J(R"({"cp":0,"pd":[{"id":"D"},{"id":"A"}],"ts":12})"), m);
    EXPECT_EQ(idsOf(*m), (QStringList{"D", "A"}));
    // The index is 0 before and after, so a comparison of indexes alone would miss this change;
    // the event follows the page itself.
    EXPECT_EQ(listener.events, QStringList{"B>D"});

    auto empty = std::make_shared<FPageManager>(1600, 900);
    loader.loadDataForWBStatus(J(R"({"cp":0,"pd":[],"ts":13})"), empty);
    // A board without pages is given one even by an empty list, but nothing is selected, so the
    // index stays at -1.
    EXPECT_EQ(empty->pages.size(), 1u);
    EXPECT_EQ(empty->currentPageIndex, -1);
}

// The status of `pages` distinct pages A, B, n2, n3 ..., each entry given `times` times.
std::string manyPages(int pages, qint64 ts, int times = 1) {
    std::string list;
    // Repeats come round by round, A, B, n2 and so on, then A again. Each distinct id has thus
    // been named once before the first repeat appears.
    for (int t = 0; t < times; ++t) {
        for (int i = 0; i < pages; ++i) {
            // A and B are the ids of the board already standing in the test, so a status that is
            // applied keeps those pages and adds the others.
            const std::string id = i == 0 ? "A" : i == 1 ? "B" : "n" + std::to_string(i);
            list += (list.empty() ? R"({"id":")" : R"(,{"id":")") + id + R"("})";
        }
    }
    return R"({"cp":0,"pd":[)" + list + R"(],"ts":)" + std::to_string(ts) + "}";
}

// No board makes more pages than the limit, so a status naming more is refused whole, with one
// line naming the limit, and the next status applies as usual. A history's status makes only the
// first of its pages.
TEST_F(RemoteTest, AStatusNamingMorePagesThanABoardMakesIsRefused) {
    const int limit = FPageManager::kMaxPages;
    auto m = managerWith({"A", "B"}, 0);
    testsupport::LogCapture log;
    // limit + 1 is the smallest count that is refused. Both rounds use time 20, which works
    // because a refused status does not raise latestStatusTs: it stays at -1 and the second round
    // is not turned away as old.
    for (const int pages : {limit + 1, 100000}) {
        loader.loadDataForWBStatus(J(manyPages(pages, 20)), m);
        EXPECT_EQ(idsOf(*m), (QStringList{"A", "B"})) << pages;
        EXPECT_EQ(loader.latestStatusTs, -1) << pages;
        EXPECT_TRUE(listener.events.isEmpty()) << pages;
        EXPECT_TRUE(log.contains(QStringLiteral("status refused, it names more than %1 pages").arg(limit))) << pages;
    }
    // Entries repeated past the limit name no more pages than are distinct.
    loader.loadDataForWBStatus(J(manyPages(limit, 21, 3)), m);
    ASSERT_EQ(m->pages.size(), std::size_t(limit));
    EXPECT_EQ(m->pages[0]->id, "A");
    // Ids are numbered from 0 with A and B as the first two, so the last page of a full board is n
    // followed by limit - 1.
    EXPECT_EQ(m->pages[limit - 1]->id, QStringLiteral("n%1").arg(limit - 1));
    loader.loadDataForWBStatus(J(R"({"cp":0,"pd":[{"id":"B"},{"id":"A"}],"ts":22})"), m);
    EXPECT_EQ(idsOf(*m), (QStringList{"B", "A"}));

    log.clear();
    // The highest number among limit + 50 ids counted from 0. That page lies beyond the limit and
    // is not made, so its envelope finds no page and is logged, while the one for A is applied.
    const int last = limit + 49;
    loader.loadDataFromServer(J(manyPages(limit + 50, 30)),
                              {J(lineEnvelope("L1", "g1", "A")), J(lineEnvelope("L2", "g2", "n" + std::to_string(last)))});
    const auto& joined = loader.fPageManager->pages;
    ASSERT_EQ(joined.size(), std::size_t(limit));
    EXPECT_TRUE(lineOf(joined[0], "g1"));
    EXPECT_TRUE(log.contains(QStringLiteral("status names more than %1 pages, the rest left out").arg(limit)));
    EXPECT_TRUE(log.contains(QStringLiteral("没有找到对应的page，pageid为 -> n%1").arg(last)));
}

TEST_F(RemoteTest, StatusBackgroundIsReplacedOnlyWhenItLooksDifferent) {
    auto m = managerWith({"A"}, 0);
    const auto before = m->pages[0]->bgDrawable;
    loader.loadDataForWBStatus(J(R"({"pd":[{"id":"A","bgt":8,"bg":{"dc":"#0CE4E7EA","c":"#FF565657"}}],"ts":1})"), m);
    // Compares the pointers, not the looks: the entry describes the background the page already
    // has, so the very same object must remain.
    EXPECT_EQ(m->pages[0]->bgDrawable, before);
    loader.loadDataForWBStatus(J(R"({"pd":[{"id":"A","bgt":9,"bg":{"c":"#FFFFFFFF"}}],"ts":2})"), m);
    EXPECT_EQ(m->pages[0]->bgDrawable->getType(), 9);
    EXPECT_EQ(m->pages[0]->bgDrawable->getBgColor().rgba(), 0xFFFFFFFF);
    // A background of the same look that has only been drawn without area yet is not kept.
    QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&none);
    m->pages[0]->bgDrawable->draw(canvas, QSizeF(0, 0));
    const auto waiting = m->pages[0]->bgDrawable;
    loader.loadDataForWBStatus(J(R"({"pd":[{"id":"A","bgt":9,"bg":{"c":"#FFFFFFFF"}}],"ts":3})"), m);
    // The look is equal, yet the object is new, since the old one had not been painted with a real
    // area.
    EXPECT_NE(m->pages[0]->bgDrawable, waiting);
    m->pages[0]->bgDrawable->draw(canvas, QSizeF(1, 1));
    const auto painted = m->pages[0]->bgDrawable;
    loader.loadDataForWBStatus(J(R"({"pd":[{"id":"A","bgt":9,"bg":{"c":"#FFFFFFFF"}}],"ts":4})"), m);
    // After one draw with an area of 1 x 1, the same record leaves the object in place.
    EXPECT_EQ(m->pages[0]->bgDrawable, painted);
}

TEST_F(RemoteTest, FullHistorySurvivesBadEnvelopes) {
    // Three of the nine envelopes are good: A1, A6 and T1. The bad ones stand between them, so a
    // loader that stopped at the first failure would lose A6 and the move.
    const std::vector<ordered_json> envelopes = {
        J(lineEnvelope("A1", "g1")),
        J(R"({"g":{"id":"x","type":9},"ts":1,"a_cp_id":"p1"})"),                        // no action
        J(lineEnvelope("A2", "g2", "")),                                                 // no page id
        J(lineEnvelope("A3", "g3", "nowhere")),                                          // unknown page
        J(R"({"a":{"id":"A4","type":14,"gid":"g4"},"g":{"id":7,"type":9},"ts":1,"a_cp_id":"p1"})"),  // bad graphic
        J(R"({"a":{"id":"A5","type":2,"g_del":["g1"],"g_clear_type":9},"ts":1,"a_cp_id":"p1"})"),  // bad clear type
        J(editEnvelope("U0", 61, R"("g_undo_id":"U0")")),                                // undo without target
        J(lineEnvelope("A6", "g6")),
        J(moveEnvelope("T1")),
    };
    loader.latestStatusTs = 50;  // a live status arrived first: the history still builds its pages
    loader.loadDataFromServer(J(R"({"cp":1,"pd":[{"id":"p0"},{"id":"p1"},{"x":1}],"ts":40})"), envelopes);
    const auto& m = loader.fPageManager;
    // The entry without an id makes no page, so "cp":1 still points at p1.
    EXPECT_EQ(idsOf(*m), (QStringList{"p0", "p1"}));
    EXPECT_EQ(m->currentPageIndex, 1);
    const FPagePtr p1 = m->pages[1];
    // A1, A6 and T1. The others leave no trace in the history, not even as empty actions.
    EXPECT_EQ(historySize(*p1), 3);
    ASSERT_TRUE(lineOf(p1, "g1"));
    // A5 names g1 with a clear type that is refused; had it been applied, the line would be
    // hidden.
    EXPECT_TRUE(lineOf(p1, "g1")->visible);
    EXPECT_NEAR(lineOf(p1, "g1")->transformedPoints[0].x(), 0.2, 1e-12);  // moved once, without a drawer
    EXPECT_TRUE(lineOf(p1, "g6"));
    // The history's status has time 40 and must not turn the newest known time back from 50, or an
    // older live status could pass later.
    EXPECT_EQ(loader.latestStatusTs, 50);
    EXPECT_TRUE(lineOf(p1, "g1")->userInfo->isCacheMsg);  // history records stay cached messages

    // An empty status: one page, selected, taking every envelope whatever its page id.
    loader.loadDataFromServer(J("{}"), {J(lineEnvelope("B1", "h1", "elsewhere")), J(lineEnvelope("B2", "h2", ""))});
    ASSERT_EQ(loader.fPageManager->pages.size(), 1u);
    EXPECT_EQ(loader.fPageManager->currentPageIndex, 0);
    EXPECT_TRUE(lineOf(loader.fPageManager->pages[0], "h1"));
    // A page id of "" is refused even here, whereas the unknown id "elsewhere" is accepted.
    EXPECT_FALSE(lineOf(loader.fPageManager->pages[0], "h2"));
    EXPECT_EQ(loader.latestStatusTs, 50);
}

// A history begun with the count of its envelopes: every page has room for its share before the
// first envelope arrives, and one that gets more than its share still takes them all.
TEST_F(RemoteTest, AHistoryMakesRoomOnItsPagesForTheEnvelopesItCarries) {
    // The envelopes are shared out evenly: 3000 over two pages is room for 1500 on each. The count
    // is just an estimate for reserving and sets no upper bound.
    loader.beginHistory(J(R"({"cp":0,"pd":[{"id":"p0"},{"id":"p1"}],"ts":40})"), 3000);
    const auto& m = loader.fPageManager;
    ASSERT_EQ(m->pages.size(), 2u);
    for (const auto& page : m->pages) {
        EXPECT_GE(page->graphicManager->drawingList.capacity(), 1500);
        EXPECT_GE(page->graphicManager->allGraphics.capacity(), 1500);
    }
    // All 2000 go to p1, which is 500 more than its share, so the lists have to grow past what was
    // reserved.
    for (int i = 0; i < 2000; ++i) {
        loader.applyHistoryEnvelope(J(lineEnvelope("A" + std::to_string(i), "g" + std::to_string(i), "p1")));
    }
    // Closes the sequence of one beginHistory and any number of applyHistoryEnvelope calls; the
    // results are read after it.
    loader.endHistory();
    EXPECT_EQ(m->pages[1]->graphicManager->drawingList.size(), 2000);
    EXPECT_TRUE(lineOf(m->pages[1], "g1999"));
}

TEST_F(RemoteTest, IncrementAppliesUndoDeleteAndTransformOnce) {
    auto m = managerWith({"p1"}, 0);
    loader.loadDataForAsync(J(lineEnvelope("A1", "g1")), m, true);
    loader.loadDataForAsync(J(lineEnvelope("A2", "g2")), m, true);
    const FPagePtr p = m->pages[0];
    // The status goes first and then the envelopes in the order given, onto the board passed in.
    // U1 depends on that order, as it names T1 from the same batch.
    loader.loadIncrementDataFromServer(
        J(R"({"cp":0,"pd":[{"id":"p1"}],"ts":5})"),
        {J(moveEnvelope("T1")), J(editEnvelope("D1", 8, R"("g_del":["g2"])")),
         J(editEnvelope("E1", 1, R"("g_create":[],"g_del":[])")), J(editEnvelope("U1", 61, R"("g_undo_id":"U1","g_undo_action_id":"T1")"))},
        m);
    EXPECT_NEAR(lineOf(p, "g1")->transformedPoints[0].x(), 0.1, 1e-12);  // moved, then undone: once each
    EXPECT_FALSE(lineOf(p, "g2")->visible);
    EXPECT_FALSE(p->actionManager->getActionById("E1"));  // erased nothing: not filed
    // An undone action remains on file, which is what lets R1 find it below. The undo itself is an
    // instruction and is not filed.
    EXPECT_TRUE(p->actionManager->getActionById("T1"));
    EXPECT_FALSE(p->actionManager->getActionById("U1"));

    loader.loadDataForAsync(J(editEnvelope("R1", 62, R"("g_redo_id":"R1","g_redo_action_id":"T1")")), m, false);
    // The redo moves the line from 0.1 back to 0.2; a move that had never been undone would end at
    // 0.3.
    EXPECT_NEAR(lineOf(p, "g1")->transformedPoints[0].x(), 0.2, 1e-12);
}

TEST_F(RemoteTest, LiveEnvelopesOnAPageWithoutPainter) {
    // p2 is the selected page, so p1 receives its envelopes off screen and the changes must reach
    // the graphics without a painter.
    auto m = managerWith({"p1", "p2"}, 1);
    loader.loadDataForAsync(J(lineEnvelope("A1", "g1")), m, true);
    const FPagePtr p = m->pages[0];
    ASSERT_TRUE(lineOf(p, "g1"));
    // A live record keeps the false from its text, in contrast to one loaded as part of a history.
    EXPECT_FALSE(lineOf(p, "g1")->userInfo->isCacheMsg);
    loader.loadDataForAsync(J(moveEnvelope("T1")), m, true);
    EXPECT_NEAR(lineOf(p, "g1")->transformedPoints[0].x(), 0.2, 1e-12);
    loader.loadDataForAsync(J(moveEnvelope("T1")), m, true);  // repeated: skipped before any loader
    EXPECT_NEAR(lineOf(p, "g1")->transformedPoints[0].x(), 0.2, 1e-12);
    loader.loadDataForAsync(J(editEnvelope("U1", 61, R"("g_undo_id":"U1","g_undo_action_id":"T1")")), m, true);
    // One undo takes back one move. If the repeated T1 had been applied as well, the line would
    // still stand at 0.2.
    EXPECT_NEAR(lineOf(p, "g1")->transformedPoints[0].x(), 0.1, 1e-12);

    loader.loadDataForAsync(J(editEnvelope("D1", 8, R"("g_del":["g1"])")), m, true);
    EXPECT_FALSE(lineOf(p, "g1")->visible);
    // Counted after the delete, so the two C1 envelopes that follow account for the whole
    // difference: the first is filed, the second is a repeat.
    const int filed = historySize(*p);
    loader.loadDataForAsync(J(editEnvelope("C1", 2, R"("g_del":["g1"],"g_clear_type":1)")), m, true);
    loader.loadDataForAsync(J(editEnvelope("C1", 2, R"("g_del":["g1"],"g_clear_type":1)")), m, true);
    EXPECT_EQ(historySize(*p), filed + 1);

    // An author that is missing or null never breaks the author checks that follow.
    loader.loadDataForAsync(J(R"({"a":{"id":"N1","type":8,"g_del":["g1"]},"ts":1,"a_cp_id":"p1"})"), m, true);
    loader.loadDataForAsync(J(R"({"a":{"id":"N2","type":8,"a_u_info":null,"g_del":["g1"]},"ts":1,"a_cp_id":"p1"})"), m, true);
    EXPECT_TRUE(p->actionManager->getActionById("N1"));
    EXPECT_TRUE(p->actionManager->getActionById("N2"));

    // Malformed envelopes change nothing.
    const int before = historySize(*p);
    // Every text is valid JSON; it is the shape that is wrong: no action, an action that is no
    // map, a numeric page id, an unknown type, a list given as text, and roots that are an array
    // or null.
    for (const char* bad : {R"({"ts":1})", R"({"a":5,"a_cp_id":"p1"})", R"({"a":{"type":14,"gid":"g1"},"a_cp_id":7})",
                            R"({"a":{"type":99},"a_cp_id":"p1"})", R"({"a":{"id":"X","type":7,"g_id_list":"g1"},"a_cp_id":"p1"})",
                            "[]", "null"}) {
        loader.loadDataForAsync(J(bad), m, true);
    }
    EXPECT_EQ(historySize(*p), before);
}

TEST_F(RemoteTest, LiveRemoteUndoAndRedoTakeTheirTargetOnce) {
    // Two authors' queues hold an action of the same id: Bob's line g1 and Carol's line g2.
    auto m = managerWith({"p1"}, 0);
    const FPagePtr p = m->pages[0];
    loader.loadDataForAsync(J(lineEnvelope("X", "g1")), m, true);
    auto carols = std::make_shared<FActionDrawLine>(p);
    carols->id = "X";
    // The author is set before addAction so that the action lands in Carol's own queue and not in
    // Bob's.
    carols->userInfo = FUserInfo::create("3003", FRoleType::participant, "Carol", true);
    carols->graphic = add<FGraphicLine>(p, "g2");
    p->actionManager->addAction(carols);
    // Adds up the undone actions of all authors. An undo that took its target from both queues
    // would give 2, which a look at one queue alone would not show.
    const auto undone = [&] {
        int n = 0;
        for (const auto& entry : p->actionManager->userQueues) n += static_cast<int>(entry.second->redoList.size());
        return n;
    };

    // The undo names its target by id only, and "X" fits two actions.
    loader.loadDataForAsync(J(editEnvelope("U1", 61, R"("g_undo_id":"U1","g_undo_action_id":"X")")), m, true);
    EXPECT_EQ(undone(), 1);
    EXPECT_FALSE(lineOf(p, "g1")->visible);  // the first author's, the one undone
    EXPECT_TRUE(lineOf(p, "g2")->visible);

    loader.loadDataForAsync(J(editEnvelope("R1", 62, R"("g_redo_id":"R1","g_redo_action_id":"X")")), m, true);
    // The redo empties the one redo list that was filled, so nothing is left undone for either
    // author.
    EXPECT_EQ(undone(), 0);
    EXPECT_TRUE(lineOf(p, "g1")->visible);
    EXPECT_TRUE(lineOf(p, "g2")->visible);
}

TEST_F(RemoteTest, DrawingEnvelopeWhoseGraphicIsNoRecordIsRefused) {
    auto m = managerWith({"p1"}, 0);
    const FPagePtr p = m->pages[0];
    loader.loadDataForAsync(J(lineEnvelope("A1", "g1")), m, true);
    const int filed = historySize(*p);
    // The drawing action names g1, already on the page; its graphic record is no map.
    for (const char* g : {R"("g1")", "7", "[]", "null"}) {
        // A new capture for each round, so a message from an earlier record cannot satisfy the
        // check.
        testsupport::LogCapture log;
        std::string text = lineEnvelope("A2", "g1");
        // The opening brace in the search text keeps it from matching anything but the graphic
        // record; the action's own key is "gid". The record is then replaced up to the comma
        // before "ts", which leaves valid JSON.
        const auto at = text.find(R"("g":{)");
        text.replace(at, text.find(R"(,"ts")") - at, std::string(R"("g":)") + g);
        // The same text takes all three ways in: live, not live, and as a history on a new board.
        for (const bool live : {true, false}) loader.loadDataForAsync(J(text), m, live);
        loader.loadDataFromServer(J(R"({"cp":0,"pd":[{"id":"p1"}],"ts":1})"), {J(text)});
        EXPECT_EQ(historySize(*p), filed) << g;
        // The history built a page of its own, which starts empty, so refusing the one envelope
        // leaves it at 0.
        EXPECT_EQ(historySize(*loader.fPageManager->pages[0]), 0) << g;
        EXPECT_TRUE(log.contains("\"g\" is not a graphic record")) << g;
    }
}

TEST_F(RemoteTest, PeerTextIsParsedWithinLimits) {
    const auto nested = [](int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); };
    // Both sides of the limit are tried: 64 levels are accepted and 65 are not. The depth of
    // 100000 shows that extreme nesting gives an empty result too rather than exhausting the
    // stack.
    EXPECT_TRUE(RecordText::parse(nested(64)));
    EXPECT_FALSE(RecordText::parse(nested(65)));
    EXPECT_FALSE(RecordText::parse(nested(100000)));
    std::string points = "[";
    // The loop runs from 0 to 100000 inclusive and so writes 100001 numbers, one more than is
    // accepted.
    for (int i = 0; i <= 100000; ++i) points += i ? ",0" : "0";
    EXPECT_FALSE(RecordText::parse(points + "]"));
    // Skipping three characters drops "[0," and with it one number, which leaves exactly 100000
    // inside new brackets.
    EXPECT_TRUE(RecordText::parse("[" + std::string(points.begin() + 3, points.end()) + "]"));
    EXPECT_FALSE(RecordText::parse("\"" + std::string(100001, 'x') + "\""));
    EXPECT_TRUE(RecordText::parse("\"" + std::string(100000, 'x') + "\""));
    // Text that breaks off gives an empty result, not an exception as with J.
    EXPECT_FALSE(RecordText::parse("{\"a\":"));
    // Key order survives, and 2.0 stays a real number instead of turning into 2.
    EXPECT_EQ(RecordText::parse(R"({"b":1,"a":2.0})")->dump(), R"({"b":1,"a":2.0})");
}

}  // namespace

// Editing actions travel without a graphic record: a history of them, as a peer's saver writes them,
// is replayed without a word about a missing graphic, which is logged only for a graphic record
// that could not be read.
TEST_F(RemoteTest, AHistoryOfAPeersEditsLogsNoMissingGraphic) {
    // This page plays the peer's board and is separate from the one the loader builds. The two
    // share nothing but the envelopes.
    FPagePtr sender = page("p1");
    const auto line = add<FGraphicLine>(sender, "g1");
    auto move = std::make_shared<FActionTransformGraphic>(sender);
    move->id = "T1";
    move->graphics = {line};
    move->transType = TransformType::translate;
    // The offset is in drawer pixels: 160 of 1600 and 90 of 900 are both 0.1 of a side.
    move->totalMatrix = WbMatrix::translation(160, 90);
    auto del = std::make_shared<FActionDelete>(sender);
    del->id = "D1";
    del->graphics = {line};
    auto undo = std::make_shared<FActionUndo4Remote>(sender);
    undo->id = "U1";
    undo->undoActionId = "D1";
    // The edits refer to g1 by id, so the envelope that draws it has to lead the history.
    std::vector<ordered_json> envelopes = {J(lineEnvelope("A1", "g1"))};
    for (const FActionPtr& a : std::vector<FActionPtr>{move, del, undo}) {
        a->userInfo = FUserInfo::create("2002", FRoleType::participant, "Bob");
        const ordered_json envelope = saver.saveAction4Remote(a, 7);
        // Stops the test if the saver starts adding a graphic record to edits, since the replay
        // below would then prove nothing.
        ASSERT_FALSE(envelope.contains("g")) << envelope.dump();
        envelopes.push_back(envelope);
    }
    testsupport::LogCapture log;
    loader.loadDataFromServer(J(R"({"cp":0,"pd":[{"id":"p1"}],"ts":1})"), envelopes);
    const auto g1 = lineOf(loader.fPageManager->pages[0], "g1");
    ASSERT_TRUE(g1);
    EXPECT_TRUE(g1->visible);                               // deleted, then the delete undone
    EXPECT_NEAR(g1->transformedPoints[0].x(), 0.2, 1e-12);  // moved by 160 of the 1600 drawer pixels
    // The drawing, the move and the delete. The undo is carried out but not filed, and the undone
    // delete still counts.
    EXPECT_EQ(historySize(*loader.fPageManager->pages[0]), 3);
    EXPECT_FALSE(log.contains("fgraphic 创建失败了")) << log.lines().join('\n').toStdString();

    // A graphic record of a kind without a loader is still reported.
    log.clear();
    // This envelope does have a "g", of type 98, so the message missing above is expected here,
    // and it names both the action and the type.
    loader.loadDataFromServer(
        J(R"({"cp":0,"pd":[{"id":"p1"}],"ts":2})"),
        {J(R"({"a":{"id":"A4","type":14,"gid":"g4"},"g":{"id":"g4","type":98},"ts":1,"a_cp_id":"p1"})")});
    EXPECT_TRUE(log.contains("fgraphic 创建失败了 action_drawline UNKNOWN-98 没有fGraphicLoader"))
        << log.lines().join('\n').toStdString();
}

namespace {

// The drawer messages a page posts, by type.
struct PostedMessages : DrawerMessageSink {
    // Kept in posting order, so comparing two of these lists compares the sequence of messages and
    // not just their number.
    std::vector<int> types;
    void requestDraw(const KIVDrawerMessagePtr& message) override { types.push_back(message->messageType); }
    [[nodiscard]] long count(int type) const { return std::count(types.begin(), types.end(), type); }
};

// What a copy leaves on the board: the page's graphics in drawing order (but name labels), the copy's copies with
// their places and whether their creation is applied, and the history.
struct CopyOutcome {
    QStringList drawn;
    QStringList copies;
    // `places` and `applied` run parallel to `copies`: entry i of each belongs to the same copy.
    QList<QRectF> places;
    QList<bool> applied;
    QStringList history;
    // Compares every field, and a field added later is included without further work.
    bool operator==(const CopyOutcome&) const = default;
    // GoogleTest finds this function by its argument type and uses it to print both outcomes when
    // a comparison fails.
    friend void PrintTo(const CopyOutcome& o, std::ostream* out) {
        *out << "drawn " << o.drawn.join(',').toStdString() << "; copies " << o.copies.join(',').toStdString()
             << "; history " << o.history.join(',').toStdString() << "; applied";
        for (const bool a : o.applied) *out << (a ? " 1" : " 0");
        for (const QRectF& r : o.places) *out << " (" << r.left() << ',' << r.top() << ',' << r.right() << ',' << r.bottom() << ')';
    }
};

CopyOutcome outcomeOf(const FPage& p, const QString& copyId) {
    CopyOutcome out;
    // Name labels are drawn as well, under ids of their own board's making.
    for (const auto& g : p.graphicManager->drawingList)
        if (g->kind != FGraphic::kindNameLabel) out.drawn << g->gid;
    // When no copy is filed under the id, the three lists about copies stay empty while `drawn`
    // and `history` are still filled.
    if (const auto copy = std::dynamic_pointer_cast<FActionCopy>(p.actionManager->getActionById(copyId))) {
        for (const auto& g : copy->copies) {
            out.copies << g->gid;
            const DirtyRect r = g->getBound();
            out.places << QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
            out.applied << g->isCreationApplied();
        }
    }
    for (const auto& a : p.actionManager->getActions()) out.history << a->id;
    return out;
}

}  // namespace

// A peer's copy of more graphics than a load files at once, continued one entry per call (a
// deadline already past), ends as the same record applied whole: the drawing order, the copies
// and their places, the history, one drawer step posted after the last copy; then the same after
// the copy's undo and after its redo. The record repeats a copy gid and names a missing source.
TEST_F(RemoteTest, ACopyAppliedInStepsEndsAsTheSameCopyAppliedWhole) {
    // More than two full loads' worth, so the copy cannot be finished in one go and work is left
    // over for the steps.
    const int lines = int(FActionCopyLoader::kCopiesFiledAtOnce) * 2 + 1;
    std::vector<ordered_json> records;
    std::string copies;
    for (int k = 0; k < lines; ++k) {
        const std::string gid = "g" + std::to_string(k);
        ordered_json line = J(lineEnvelope("A" + std::to_string(k), gid));
        // Each line gets its own place: number 3 runs from (0.003, 0.1) to (0.053, 0.203). A copy
        // made from the wrong source would therefore show up in `places`.
        line["g"]["pps"] = {0.001 * k, 0.1};
        line["g"]["ppe"] = {0.001 * k + 0.05, 0.2 + 0.001 * k};
        records.push_back(line);
        copies += "\"" + gid + "_c_656565_1\",";
    }
    // Two entries that yield no new copy, a repeated gid and one whose source is not on the page.
    // They count as entries to work through, but not as copies.
    copies += R"("g0_c_656565_1","gmissing_c_656565_1")";
    const int entries = lines + 2;
    const ordered_json copy = J(editEnvelope(
        "C1", 9, R"("curWidth":3840.0,"curHeight":2160.0,"offset_ratio_x":0.01,"offset_ratio_y":0.02,"g_cp":[)" + copies + "]"));

    // Each board has its own loader, so working off one copy cannot advance the other. The page's
    // painter is pointed at `posted`, so a Board must not be moved once that is set.
    struct Board {
        std::shared_ptr<FPageManager> manager;
        FSimpleLoader4Remote loader;
        PostedMessages posted;
        FPagePtr page() const { return manager->pages[0]; }
    };
    Board whole{managerWith({"p1"}, 0)};
    Board stepped{managerWith({"p1"}, 0)};
    for (Board* b : {&whole, &stepped}) {
        // The lines are loaded before the painter is attached, so `posted` starts with what the
        // copy causes.
        for (const auto& r : records) b->loader.loadDataForAsync(r, b->manager, true);
        b->page()->painter = &b->posted;
        b->loader.loadDataForAsync(copy, b->manager, true);
        ASSERT_TRUE(b->loader.hasPendingWork());
    }
    // The latest possible time is no limit in practice, so one call finishes the copy and returns
    // true.
    EXPECT_TRUE(whole.loader.continuePendingWork(std::chrono::steady_clock::time_point::max()));
    int steps = 0;
    // With the earliest possible time the deadline has passed before the call begins, yet each
    // call still handles one entry; otherwise this loop would never end.
    while (!stepped.loader.continuePendingWork(std::chrono::steady_clock::time_point::min())) {
        ++steps;
        // Registered at once; its drawer step waits for the last copy.
        ASSERT_TRUE(stepped.page()->actionManager->getActionById("C1"));
        ASSERT_EQ(stepped.posted.count(KIVDrawerMessageType::copy_end), 0);
    }
    // The call that handles the last entry returns true and is not counted in the loop, hence one
    // less than the entries. The repeated and the sourceless entry take a step each.
    EXPECT_EQ(steps, entries - 1);
    EXPECT_FALSE(stepped.loader.hasPendingWork());
    const CopyOutcome outcome = outcomeOf(*whole.page(), "C1");
    EXPECT_EQ(outcome.copies.size(), lines);
    // The first `lines` graphics drawn are the originals; what follows must be the copies in the
    // order the record gave them.
    EXPECT_EQ(outcome.drawn.mid(lines), outcome.copies);
    EXPECT_EQ(outcomeOf(*stepped.page(), "C1"), outcome);
    EXPECT_EQ(whole.posted.count(KIVDrawerMessageType::copy_end), 1);
    // The boards must agree on the whole run of messages, not just on the single copy_end.
    EXPECT_EQ(stepped.posted.types, whole.posted.types);

    // Undo and redo, off screen: applied directly.
    for (const auto& [id, type, keys] :
         {std::tuple{"U1", 61, R"("g_undo_id":"U1","g_undo_action_id":"C1")"},
          std::tuple{"R1", 62, R"("g_redo_id":"R1","g_redo_action_id":"C1")"}}) {
        for (Board* b : {&whole, &stepped}) {
            // Taking the painter away puts the page in the off-screen case, where the effect can
            // be read as soon as the call returns.
            b->page()->painter = nullptr;
            b->loader.loadDataForAsync(J(editEnvelope(id, type, keys)), b->manager, true);
        }
        const CopyOutcome after = outcomeOf(*whole.page(), "C1");
        // The undo, type 61, must leave no copy applied, and the redo, type 62, must bring all of
        // them back. The undo has to run first, as the redo takes up what it undid.
        EXPECT_EQ(after.applied, QList<bool>(lines, type == 62)) << id;
        EXPECT_EQ(outcomeOf(*stepped.page(), "C1"), after) << id;
    }
}
