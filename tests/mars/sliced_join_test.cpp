// A full history joined in slices through the real port, dispatcher, loader and screen ends as it
// would after one long event: whatever came meanwhile (live envelopes, statuses with a page
// switch, an increment, host commands, the leave) applies after the history in the order it came,
// a history in pages equals one delivery, and the page painted in slices equals a full redraw.
// A snapshot of a big page, painted in slices, holds the page in the same way.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "action/f_action.h"
#include "action/f_action_manager.h"
#include "action/f_user_action_queue.h"
#include "fake_mars_library.h"
#include "graphic/f_graphic_manager.h"
#include "mars/mars_history_feed.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/painter_test_support.h"
#include "platform/port_registry.h"
#include "support/fake_network_info.h"
#include "ui/f_whiteboard.h"
#include "ui/screen_test_support.h"

namespace {

const std::string kUser =
    R"({"id":"2002","roleType":2,"isRemoteMode":false,"nickName":"Bob","isCacheMsg":false})";

std::string joinStroke(int k, const std::string& page) {
    std::string points;
    for (int i = 0; i < 8; ++i) {
        const double x = 0.05 + (k % 23) * 0.04 + i * 0.01;
        const double y = 0.05 + (k % 19) * 0.045 + ((i + k) % 3) * 0.01;
        points += (i ? "," : "") + std::string("[") + std::to_string(x) + "," + std::to_string(y) + "]";
    }
    const std::string color = k % 2 ? "#FF0000" : "#0000FF";
    return R"({"a":{"id":"a_)" + std::to_string(k) + R"(","type":0,"state":2,"a_u_info":)" + kUser +
           R"(,"gid":"g_)" + std::to_string(k) + R"("},"g":{"id":"g_)" + std::to_string(k) +
           R"(","transform":null,"type":1,"delete":1,"props":{"index":0,"color":")" + color +
           R"(","alpha":255},"curWidth":640,"curHeight":360,"pc":")" + color +
           R"(","ps":5.0,"pt":2,"points":[)" + points + R"(]},"ts":1,"a_cp_id":")" + page + R"("})";
}

std::string edit(const std::string& id, int type, const std::string& keys) {
    return R"({"a":{"id":")" + id + R"(","type":)" + std::to_string(type) + R"(,"state":2,"a_u_info":)" +
           kUser + "," + keys + R"(},"ts":1,"a_cp_id":"p1"})";
}

// Strokes on two pages, with moves, deletes and remote undos among them.
std::vector<std::string> history(int strokes) {
    std::vector<std::string> out;
    for (int k = 0; k < strokes; ++k) {
        out.push_back(joinStroke(k, k % 10 == 3 ? "p2" : "p1"));
        const std::string last = "\"g_" + std::to_string(k) + "\"";
        if (k % 10 == 3) continue;
        if (k % 17 == 5)
            out.push_back(edit("m_" + std::to_string(k), 7,
                               R"("curWidth":640,"curHeight":360,"g_id_list":[)" + last +
                                   R"(],"m_list":[1,0,0,1,0.01,0.02],"g_trans_type":0)"));
        if (k % 29 == 8) out.push_back(edit("d_" + std::to_string(k), 8, R"("g_del":[)" + last + "]"));
        if (k % 31 == 9)
            out.push_back(edit("u_" + std::to_string(k), 61,
                               R"("g_undo_id":"u_)" + std::to_string(k) + R"(","g_undo_action_id":"a_)" +
                                   std::to_string(k - 4) + "\""));
    }
    return out;
}

const std::string kTwoPageStatus = R"({"cp":0,"pd":[{"id":"p1"},{"id":"p2"}],"ts":10})";

struct JoinRig : screentest::ScreenRig {
    explicit JoinRig(bool sliced) : ScreenRig(QSize(640, 400)) {
        fakemars::reset();
        auto& s = state();
        s.marsConnectionFactory = [] { return std::make_unique<MarsConnection>(fakemars::resolver()); };
        s.networkMonitorFactory = [] {
            return std::make_unique<NetworkMonitor>(std::make_unique<testsupport::FakeNetworkInfo>());
        };
        // Without the piecewise loader the history goes whole through one call, in one event.
        if (!sliced) s.remoteRecords.beginHistory = nullptr;
        s.initMarsConnect();
    }

    void postHistory(const std::vector<std::string>& texts, std::size_t from, std::size_t to,
                     int64_t fetchType, const std::string* status) {
        std::vector<const char*> pointers;
        for (std::size_t i = from; i < to; ++i) pointers.push_back(texts[i].c_str());
        const MessageContentPair record{pointers.data(), int64_t(pointers.size()),
                                        status ? status->c_str() : nullptr, fetchType};
        fakemars::api()->post_bytes(fakemars::port(), reinterpret_cast<const uint8_t*>(&record),
                                    sizeof record);
    }
    void postEvent(const char* kind, const std::string& json) {
        fakemars::api()->post_event(fakemars::port(), kind, json.c_str(), 0);
    }
    bool quiet() const {
        return testsupport::waitUntil(
            [&] {
                const auto& s = state();
                const auto port = PortRegistry::instance().find(s.receivePort);
                return !s.isJoiningHistory() && !s.pageWork.running() && s.heldHostCommands.empty() && port &&
                       port->pending() == 0 &&
                       !port->isHeld() && s.whiteboardPainter->messageQueue->queue.empty() &&
                       s.redrawTasks.size() == 0 && !s.redrawTasks.framePending();
            },
            60000);
    }

    // Pages, selection, every graphic and every history, and what the library was told.
    std::string describe() const {
        std::ostringstream out;
        const auto& s = state();
        out << "selected " << s.pageManager->currentPageIndex << " on screen "
            << s.currentPage->id.toStdString() << "\n";
        for (const auto& page : s.pageManager->pages) {
            out << "page " << page->id.toStdString() << ":";
            for (const auto& g : page->graphicManager->drawingList) {
                if (g->kind == FGraphic::kindNameLabel) continue;  // ids of their own, and they expire
                const DirtyRect b = g->getBound();
                out << " " << g->gid.toStdString() << (g->visible ? "" : "(hidden)") << "@" << int(b.left)
                    << "," << int(b.top);
            }
            out << "\n";
            for (const auto& [author, queue] : page->actionManager->userQueues) {
                out << "  " << author.toStdString() << " undo";
                for (const auto& a : queue->undoList) out << " " << a->id.toStdString();
                out << " redo";
                for (const auto& a : queue->redoList) out << " " << a->id.toStdString();
                out << "\n";
            }
        }
        for (const auto& call : fakemars::calls()) {
            out << call.name;
            // A status record carries the time it was written.
            if (call.name == "sendAction4RemoteAsync") out << " " << call.args[0];
            out << "\n";
        }
        return out.str();
    }
};

// What comes while the join runs, in this order: port messages and host commands interleaved.
void arriveDuringJoin(JoinRig& rig, const std::function<void()>& settle) {
    auto& s = rig.state();
    rig.postEvent("syncActionData", joinStroke(5001, "p1"));
    // A board's event loop hands it a port message before the host's next frame.
    settle();
    // Empties the page on screen and tells the library (after the stroke above: it goes too).
    s.onHostCommand("ChangeScreenSource", "{}");
    settle();
    rig.postEvent("syncActionData", joinStroke(5002, "p1"));
    rig.postEvent("updateWbStatus", R"({"cp":1,"pd":[{"id":"p1"},{"id":"p2"}],"ts":20})");
    const std::vector<std::string> increment{joinStroke(5003, "p2"), joinStroke(5004, "p1")};
    rig.postHistory(increment, 0, increment.size(), MarsHistoryFeed::kIncrement, nullptr);
    rig.postEvent("syncActionData", joinStroke(5005, "p2"));
    settle();
    s.onHostCommand("LeaveWhiteBoard", "{}");
    rig.postEvent("syncActionData", joinStroke(5006, "p2"));
}

// The content picture the slices left is the one a full redraw paints: every graphic painted once,
// in drawing order (the band painter's pieces are cut by the work of the list each slice gives
// it, yet their seams paint what one thread paints).
void expectContentIsAFullRedraw(FWhiteBoardStatusState& s) {
    const QImage content = s.whiteboardPainter->getContentLayer()->getImage().copy();
    s.setupRedrawCallback();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !s.redrawTasks.framePending(); }));
    const QImage full = s.whiteboardPainter->getContentLayer()->getImage();
    ASSERT_EQ(full.size(), content.size());
    EXPECT_EQ(paintertest::differingPixels(full, content), 0);
}

// Strokes 0 to strokes - 1, on the first page.
std::vector<std::string> firstPageStrokes(int strokes) {
    std::vector<std::string> texts;
    for (int k = 0; k < strokes; ++k) texts.push_back(joinStroke(k, "p1"));
    return texts;
}

// The gids of strokes 0 to strokes - 1, each followed by `suffix`, as the entries of a JSON list.
std::string gidList(int strokes, const std::string& suffix = "") {
    std::string gids;
    for (int k = 0; k < strokes; ++k) gids += (k ? ",\"g_" : "\"g_") + std::to_string(k) + suffix + "\"";
    return gids;
}

// The graphics of the page on screen but its name labels, in drawing order.
std::vector<FGraphicPtr> graphicsOnScreen(const FWhiteBoardStatusState& s) {
    std::vector<FGraphicPtr> graphics;
    for (const auto& g : s.currentPage->graphicManager->drawingList) {
        if (g->kind != FGraphic::kindNameLabel) graphics.push_back(g);
    }
    return graphics;
}

// Strokes on the first page, and the board joined to them.
void joinStrokes(JoinRig& rig, int strokes) {
    const std::vector<std::string> texts = firstPageStrokes(strokes);
    rig.postHistory(texts, 0, texts.size(), MarsHistoryFeed::kFullHistory, &kTwoPageStatus);
    ASSERT_TRUE(rig.quiet());
}

QString snapShotMessage(const QTemporaryDir& dir, const char* name) {
    return QStringLiteral(R"({"filePath":"%1"})").arg(dir.filePath(QString::fromLatin1(name)));
}

bool samePicture(const QString& a, const QString& b) {
    const QImage first(a), second(b);
    return !first.isNull() && first.size() == second.size() && paintertest::differingPixels(first, second) == 0;
}

}  // namespace

TEST(SlicedJoin, EndsAsAnUnslicedJoinWhateverArrivesMeanwhile) {
    const std::vector<std::string> texts = history(FWhiteBoardPainter::kMinGraphicsForSlices * 6 / 5);

    std::string unsliced;
    {
        JoinRig rig(false);
        ASSERT_TRUE(rig.settled());
        rig.postHistory(texts, 0, texts.size(), MarsHistoryFeed::kFullHistory, &kTwoPageStatus);
        ASSERT_TRUE(rig.quiet());
        ASSERT_EQ(rig.state().currentPage->id, "p1");
        // One long event: everything else comes after it, each handled before the next comes.
        arriveDuringJoin(rig, [&] { ASSERT_TRUE(rig.quiet()); });
        ASSERT_TRUE(rig.quiet());
        unsliced = rig.describe();
    }
    JoinRig rig(true);
    ASSERT_TRUE(rig.settled());
    auto& s = rig.state();
    rig.postHistory(texts, 0, texts.size(), MarsHistoryFeed::kFullHistory, &kTwoPageStatus);
    ASSERT_TRUE(testsupport::waitUntil([&] { return s.isJoiningHistory(); }));
    arriveDuringJoin(rig, [] {});
    EXPECT_TRUE(s.isJoiningHistory()) << "the join took no longer than the messages took to come";
    ASSERT_TRUE(rig.quiet());
    EXPECT_EQ(rig.describe(), unsliced);
    EXPECT_NE(unsliced.find("page p2: g_3@"), std::string::npos) << unsliced.substr(0, 300);
}

TEST(SlicedJoin, APageOfManyStrokesPaintedInSlicesLooksLikeAFullRedraw) {
    const std::vector<std::string> texts = history(FWhiteBoardPainter::kMinGraphicsForSlices * 6 / 5);
    JoinRig rig(true);
    ASSERT_TRUE(rig.settled());
    auto& s = rig.state();
    int framesDuringPaint = 0;
    QObject::connect(&s, &FWhiteBoardStatusState::framePainted, [&] {
        if (s.whiteboardPainter->isPaintingInSlices()) ++framesDuringPaint;
    });
    rig.postHistory(texts, 0, texts.size(), MarsHistoryFeed::kFullHistory, &kTwoPageStatus);
    ASSERT_TRUE(rig.quiet());
    EXPECT_GT(framesDuringPaint, 0) << "the strokes arrive on screen";
    ASSERT_FALSE(testsupport::paintedBox(s.whiteboardPainter->getContentLayer()->getImage()).isEmpty());
    expectContentIsAFullRedraw(s);
}

TEST(SlicedJoin, AHistoryInPagesEqualsOneDeliveryAndPagesCutShortJoinWhatCame) {
    const std::vector<std::string> texts = history(400);
    std::string whole;
    {
        JoinRig rig(true);
        ASSERT_TRUE(rig.settled());
        rig.postHistory(texts, 0, texts.size(), MarsHistoryFeed::kFullHistory, &kTwoPageStatus);
        ASSERT_TRUE(rig.quiet());
        whole = rig.describe();
    }
    {
        JoinRig rig(true);
        ASSERT_TRUE(rig.settled());
        // The first page carries the status; the last one says the history ends with it.
        rig.postHistory(texts, 0, 150, MarsHistoryFeed::kHistoryPage, &kTwoPageStatus);
        rig.postHistory(texts, 150, 151, MarsHistoryFeed::kHistoryPage, nullptr);
        ASSERT_TRUE(testsupport::waitUntil([&] { return rig.state().isJoiningHistory(); }));
        testsupport::waitUntil([] { return false; }, 50);
        rig.postHistory(texts, 151, texts.size(), MarsHistoryFeed::kLastHistoryPage, nullptr);
        ASSERT_TRUE(rig.quiet());
        EXPECT_EQ(rig.describe(), whole);
    }
    std::string firstPageThenLive;
    {
        JoinRig rig(true);
        ASSERT_TRUE(rig.settled());
        rig.postHistory(texts, 0, 150, MarsHistoryFeed::kFullHistory, &kTwoPageStatus);
        rig.postEvent("syncActionData", joinStroke(5001, "p1"));
        ASSERT_TRUE(rig.quiet());
        firstPageThenLive = rig.describe();
    }
    JoinRig rig(true);
    ASSERT_TRUE(rig.settled());
    // A library that posts something else before the last page: the join ends with what came.
    rig.postHistory(texts, 0, 150, MarsHistoryFeed::kHistoryPage, &kTwoPageStatus);
    rig.postEvent("syncActionData", joinStroke(5001, "p1"));
    rig.postHistory(texts, 150, texts.size(), MarsHistoryFeed::kLastHistoryPage, nullptr);
    ASSERT_TRUE(rig.quiet());
    EXPECT_EQ(rig.describe(), firstPageThenLive);
}

// A snapshot asked for while a join holds the host's commands is answered once it has run, after
// the join, with how it went.
TEST(SlicedJoin, ASnapshotAskedDuringTheJoinIsAnsweredAfterIt) {
    const std::vector<std::string> texts = history(FWhiteBoardPainter::kMinGraphicsForSlices * 6 / 5);
    QTemporaryDir dir;
    JoinRig rig(true);
    ASSERT_TRUE(rig.settled());
    auto& s = rig.state();
    rig.postHistory(texts, 0, texts.size(), MarsHistoryFeed::kFullHistory, &kTwoPageStatus);
    ASSERT_TRUE(testsupport::waitUntil([&] { return s.isJoiningHistory(); }));
    std::vector<HostReply> answers;
    const auto record = [&answers](const HostReply& reply) { answers.push_back(reply); };
    s.onHostCommand("SnapShot", R"({"filePath":"relative.png"})", false, record);
    s.onHostCommand("SnapShot", QStringLiteral(R"({"filePath":"%1"})").arg(dir.filePath("joined.png")), false,
                    record);
    EXPECT_TRUE(s.isJoiningHistory()) << "the join took no longer than the commands took to come";
    if (s.isJoiningHistory()) {
        EXPECT_TRUE(answers.empty());
    }
    ASSERT_TRUE(rig.quiet());
    // The second is answered once its file is written, beside the GUI thread.
    ASSERT_TRUE(testsupport::waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[0].errorCode.value_or("none"), "snapshotFailed");
    EXPECT_EQ(answers[0].errorMessage, "not an absolute path: relative.png");
    EXPECT_FALSE(answers[1].errorCode) << answers[1].errorMessage.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("joined.png")));
}

// A peer's copy of a page of many strokes joins the content picture over several frames, as the
// newest graphics, while the drawer steps behind it wait; the record the peer sends next is
// applied after it, and the picture is the one a full redraw paints.
TEST(SlicedJoin, APeersCopyOfAWholePageIsPaintedOverSeveralFramesAndTheNextRecordFollows) {
    const int strokes = FWhiteBoardPainter::kMinGraphicsForSlices * 6 / 5;
    const std::string copies = gidList(strokes, "_c_656565_1");
    JoinRig rig(true);
    ASSERT_TRUE(rig.settled());
    auto& s = rig.state();
    joinStrokes(rig, strokes);
    int framesDuringPaint = 0;
    QObject::connect(&s, &FWhiteBoardStatusState::framePainted, [&] {
        if (s.whiteboardPainter->isPaintingInSlices()) ++framesDuringPaint;
    });
    rig.postEvent("syncActionData",
                  edit("c_1", 9,
                       R"("curWidth":640,"curHeight":360,"offset_ratio_x":0.01,"offset_ratio_y":0.01,"g_cp":[)" +
                           copies + "]"));
    rig.postEvent("syncActionData", joinStroke(9001, "p1"));
    ASSERT_TRUE(rig.quiet());
    EXPECT_GT(framesDuringPaint, 1);
    const std::vector<FGraphicPtr> graphics = graphicsOnScreen(s);
    ASSERT_EQ(graphics.size(), std::size_t(2 * strokes + 1));
    EXPECT_EQ(graphics.back()->gid, "g_9001");
    expectContentIsAFullRedraw(s);
}

// A peer's record that repaints a whole big page live (a move of every stroke; a clear, then its
// undo bringing every stroke back) paints it over several frames behind the picture on screen,
// which shows the page as it was until the last slice puts the new one in at once; the record
// after it applies after the slices, and the picture ends as a full redraw.
TEST(SlicedJoin, APeersRepaintOfAWholePageIsPaintedOverSeveralFramesBehindTheScreen) {
    const int strokes = FWhiteBoardPainter::kMinGraphicsForSlices * 6 / 5;
    const std::string gids = gidList(strokes);
    struct Case {
        const char* name;
        std::vector<std::string> records;
    };
    const std::vector<Case> cases = {
        {"a move of every stroke",
         {edit("m_all", 7,
               R"("curWidth":640,"curHeight":360,"g_id_list":[)" + gids +
                   R"(],"m_list":[1,0,0,1,0.01,0.02],"g_trans_type":0)")}},
        {"a clear, then its undo",
         {edit("c_all", 2, R"("g_del":[)" + gids + R"(],"g_clear_type":0)"),
          edit("u_all", 61, R"("g_undo_id":"u_all","g_undo_action_id":"c_all")")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoinRig rig(true);
        ASSERT_TRUE(rig.settled());
        auto& s = rig.state();
        joinStrokes(rig, strokes);
        // The content picture the screen shows, at the first frame of the slices and at each after.
        QImage shown;
        int framesDuringPaint = 0;
        int changedWhilePainted = 0;
        QObject::connect(&s, &FWhiteBoardStatusState::framePainted, [&] {
            if (!s.whiteboardPainter->isPaintingInSlices()) return;
            ++framesDuringPaint;
            const QImage& now = s.whiteboardPainter->contentLayer->getImage();
            if (shown.isNull()) {
                shown = now.copy();
                // A peer's stroke that comes during the slices.
                rig.postEvent("syncActionData", joinStroke(9001, "p1"));
            } else if (paintertest::differingPixels(shown, now) != 0) {
                ++changedWhilePainted;
            }
        });
        for (const std::string& record : c.records) rig.postEvent("syncActionData", record);
        ASSERT_TRUE(rig.quiet());
        EXPECT_GT(framesDuringPaint, 1);
        EXPECT_EQ(changedWhilePainted, 0);
        const std::vector<FGraphicPtr> graphics = graphicsOnScreen(s);
        ASSERT_EQ(graphics.size(), std::size_t(strokes + 1));
        EXPECT_EQ(graphics.back()->gid, "g_9001");
        EXPECT_TRUE(
            std::all_of(graphics.begin(), graphics.end(), [](const FGraphicPtr& g) { return g->visible; }));
        expectContentIsAFullRedraw(s);
    }
}

// A snapshot of a page too big to paint in one slice holds the page as a join does: the peers'
// records and the host's commands that come during its paint apply after it in the order they
// came, each snapshot shows the page as it was when it was asked for, and all ends as when each
// snapshot is painted in one event.
TEST(SlicedSnapshot, EndsAsAnUnslicedSnapshotWhateverArrivesMeanwhile) {
    const int strokes = 800;
    QTemporaryDir whole, sliced;
    std::string described[2];
    for (const bool inSlices : {false, true}) {
        SCOPED_TRACE(inSlices ? "sliced" : "whole");
        const QTemporaryDir& dir = inSlices ? sliced : whole;
        JoinRig rig(true);
        ASSERT_TRUE(rig.settled());
        auto& s = rig.state();
        joinStrokes(rig, strokes);
        // No slice paints more than one run of graphics, or one slice paints the page.
        s.pageWork.setSliceBudget(inSlices ? std::chrono::milliseconds(0) : std::chrono::hours(1));
        std::vector<HostReply> answers;
        const auto record = [&answers](const HostReply& reply) { answers.push_back(reply); };
        // Whole: each arrival is handled before the next comes. In slices: each is handed to the
        // board as it comes (the port's message, then the painter's steps), while the paint goes
        // on (no slice runs).
        const auto settle = [&] {
            if (inSlices) {
                QCoreApplication::sendPostedEvents();
                s.whiteboardPainter->messageQueue->drain();
                EXPECT_TRUE(s.pageWork.running());
            } else {
                ASSERT_TRUE(rig.quiet());
            }
        };
        s.onHostCommand("SnapShot", snapShotMessage(dir, "first.png"), false, record);
        EXPECT_EQ(s.pageWork.running(), inSlices);
        // A move of the stroke painted last, which a paint in slices reaches last.
        rig.postEvent("syncActionData",
                      edit("m_1", 7,
                           R"("curWidth":640,"curHeight":360,"g_id_list":["g_)" + std::to_string(strokes - 1) +
                               R"("],"m_list":[1,0,0,1,0.1,0.1],"g_trans_type":0)"));
        settle();
        rig.postEvent("syncActionData", joinStroke(5001, "p1"));
        settle();
        s.onHostCommand("SnapShot", snapShotMessage(dir, "second.png"), false, record);
        settle();
        rig.postEvent("syncActionData", edit("d_5001", 8, R"("g_del":["g_5001"])"));
        settle();
        rig.postEvent("syncActionData", joinStroke(5002, "p1"));
        ASSERT_TRUE(rig.quiet());
        ASSERT_TRUE(testsupport::waitUntil([&] { return answers.size() == 2; }));
        for (const HostReply& reply : answers) EXPECT_FALSE(reply.errorCode) << reply.errorMessage.toStdString();
        described[inSlices] = rig.describe();
    }
    EXPECT_EQ(described[1], described[0]);
    for (const char* name : {"first.png", "second.png"}) {
        EXPECT_TRUE(samePicture(whole.filePath(name), sliced.filePath(name))) << name;
    }
    // The move and the stroke that came between the two snapshots show in the second alone.
    EXPECT_FALSE(samePicture(sliced.filePath("first.png"), sliced.filePath("second.png")));
}

// A gesture may change what a snapshot shows: a snapshot being painted is finished before the
// gesture sees its first event.
TEST(SlicedSnapshot, AGestureDuringThePaintFinishesItFirst) {
    QTemporaryDir dir;
    JoinRig rig(true);
    ASSERT_TRUE(rig.settled());
    auto& s = rig.state();
    joinStrokes(rig, 800);
    const auto gesture = rig.recordingTool();
    s.pageWork.setSliceBudget(std::chrono::hours(1));
    s.onHostCommand("SnapShot", snapShotMessage(dir, "whole.png"));
    s.pageWork.setSliceBudget(std::chrono::milliseconds(0));
    s.onHostCommand("SnapShot", snapShotMessage(dir, "sliced.png"));
    ASSERT_TRUE(s.pageWork.running());
    PointerEvent down;
    down.kind = PointerEvent::Kind::down;
    down.position = s.canvasOrigin() + QPointF(s.canvasSize.width() / 2, s.canvasSize.height() / 2);
    s.onPointerDown(down);
    EXPECT_FALSE(s.pageWork.running());
    EXPECT_EQ(gesture->seen.size(), 1u);
    ASSERT_TRUE(rig.quiet());
    ASSERT_TRUE(testsupport::waitUntil([&] { return s.snapshotsBeingWritten() == 0; }));
    EXPECT_TRUE(samePicture(dir.filePath("whole.png"), dir.filePath("sliced.png")));
}

// A history holding a peer's copy of many strokes, then a copy of one of those copies and a move
// of another, joins in slices as it joins in one event: the copy whole, in its place in the drawing
// order, what follows it applied after it, and the record the peer sends next after the join.
TEST(SlicedJoin, AHistoryHoldingACopyOfManyStrokesJoinsAsInOneEvent) {
    const int strokes = FWhiteBoardPainter::kMinGraphicsForSlices * 6 / 5;
    std::vector<std::string> texts = firstPageStrokes(strokes);
    const std::string copies = gidList(strokes, "_c_656565_1");
    const std::string size = R"("curWidth":640,"curHeight":360,)";
    texts.push_back(edit("c_1", 9, size + R"("offset_ratio_x":0.01,"offset_ratio_y":0.01,"g_cp":[)" + copies + "]"));
    texts.push_back(edit("c_2", 9, size + R"("offset_ratio_x":0.02,"offset_ratio_y":0,"g_cp":["g_0_c_656565_1_c_707070_2"])"));
    texts.push_back(edit("m_1", 7, size + R"("g_id_list":["g_1_c_656565_1"],"m_list":[1,0,0,1,0.05,0.05],"g_trans_type":0)"));
    texts.push_back(joinStroke(9000, "p1"));
    const auto join = [&](bool sliced) {
        testsupport::LogCapture log;
        JoinRig rig(sliced);
        EXPECT_TRUE(rig.settled());
        rig.postHistory(texts, 0, texts.size(), MarsHistoryFeed::kFullHistory, &kTwoPageStatus);
        rig.postEvent("syncActionData", joinStroke(9001, "p1"));
        EXPECT_TRUE(rig.quiet());
        if (sliced) expectContentIsAFullRedraw(rig.state());
        // The join went on with the copy itself, before the next envelope.
        EXPECT_FALSE(log.contains("a record was still being applied"));
        return rig.describe();
    };
    const std::string whole = join(false);
    EXPECT_EQ(join(true), whole);
    const auto at = [&](const std::string& gid) { return whole.find(" " + gid + "@"); };
    EXPECT_LT(at("g_" + std::to_string(strokes - 1)), at("g_0_c_656565_1"));
    EXPECT_LT(at("g_" + std::to_string(strokes - 1) + "_c_656565_1"), at("g_0_c_656565_1_c_707070_2"));
    EXPECT_LT(at("g_0_c_656565_1_c_707070_2"), at("g_9000"));
    EXPECT_LT(at("g_9000"), at("g_9001"));
    EXPECT_NE(whole.find("undo a_0 "), std::string::npos);
    EXPECT_NE(whole.find(" c_1 c_2 m_1 a_9000 a_9001"), std::string::npos) << whole.substr(whole.size() - 300);
}

// A peer's live copy of many strokes, filed over several slices, holds the page as a snapshot's
// paint does: a host command and a record that come meanwhile apply after it, and all ends as when
// the copy is applied in one event.
TEST(SlicedCopy, EndsAsACopyAppliedInOneEventWhateverArrivesMeanwhile) {
    const int strokes = 300;
    const std::string copies = gidList(strokes, "_c_656565_1");
    QTemporaryDir whole, sliced;
    std::string described[2];
    for (const bool inSlices : {false, true}) {
        SCOPED_TRACE(inSlices ? "sliced" : "whole");
        JoinRig rig(true);
        ASSERT_TRUE(rig.settled());
        auto& s = rig.state();
        joinStrokes(rig, strokes);
        // One copy a slice, or the whole copy in the event that brings it.
        s.pageWork.setSliceBudget(inSlices ? std::chrono::milliseconds(0) : std::chrono::hours(1));
        const auto settle = [&] {
            if (inSlices) {
                QCoreApplication::sendPostedEvents();
                s.whiteboardPainter->messageQueue->drain();
                EXPECT_TRUE(s.pageWork.running());
            } else {
                ASSERT_TRUE(rig.quiet());
            }
        };
        rig.postEvent("syncActionData",
                      edit("c_1", 9,
                           R"("curWidth":640,"curHeight":360,"offset_ratio_x":0.01,"offset_ratio_y":0.01,"g_cp":[)" +
                               copies + "]"));
        settle();
        s.onHostCommand("SnapShot", snapShotMessage(inSlices ? sliced : whole, "copied.png"));
        rig.postEvent("syncActionData", joinStroke(9001, "p1"));
        settle();
        ASSERT_TRUE(rig.quiet());
        ASSERT_TRUE(testsupport::waitUntil([&] { return s.snapshotsBeingWritten() == 0; }));
        described[inSlices] = rig.describe();
    }
    EXPECT_EQ(described[1], described[0]);
    EXPECT_NE(described[1].find("g_299_c_656565_1@"), std::string::npos);
    EXPECT_TRUE(samePicture(whole.filePath("copied.png"), sliced.filePath("copied.png")));
}
