// A peer's record nested far too deep, through the real port, reader, dispatcher and remote
// loader of a real window. Each case runs in a child process: a stack overflow fails the test
// instead of ending the suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <utility>

#include "action/f_action_copy.h"
#include "action/f_action_manager.h"
#include "api/api_client.h"
#include "api/whiteboard_api_service.h"
#include "api/whiteboard_repository.h"
#include "fake_mars_library.h"
#include "graphic/f_graphic_manager.h"
#include "mars/mars_port_reader.h"
#include "model/f_constants.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "page/interface/f_page_bg_drawable.h"
#include "platform/port_record.h"
#include "platform/record_text.h"
#include "painter/custom_painter/f_page_path_bitmap_drawable.h"
#include "quor_api.h"
#include "support/fake_network_info.h"
#include "support/flat_png.h"
#include "support/loopback_http.h"
#include "support/test_support.h"
#include "ui/f_whiteboard.h"
#include "ui/screen_test_support.h"
#include "utils/network_info_source.h"

namespace {

// 100,000 levels of lists with a key after them: the ordered map grows on that key and copies
// the deep value recursively, which no stack survives.
std::string deepRecord(const std::string& deepKey, const std::string& tail) {
    return "{\"" + deepKey + "\":" + std::string(100000, '[') + std::string(100000, ']') + "," + tail + "}";
}

// A line drawn on page p1 by a peer, as the remote saver writes it.
std::string lineEnvelope(const std::string& actionId, const std::string& gid) {
    ordered_json envelope = ordered_json::parse(
        R"({"a":{"id":"","type":14,"state":2,"a_u_info":{"id":"2002","roleType":2,"isRemoteMode":false,)"
        R"("nickName":"Bob","isCacheMsg":false},"gid":""},"g":{"id":"","transform":null,"type":9,"delete":1,)"
        R"("props":{"index":0,"color":"#000000","alpha":255},"pc":"#000000","ps":-1.0,"pps":[0.1,0.1],)"
        R"("ppe":[0.3,0.2],"pt":9},"ts":1700000012345,"a_cp_id":"p1"})");
    envelope["a"]["id"] = actionId;
    envelope["a"]["gid"] = gid;
    envelope["g"]["id"] = gid;
    return envelope.dump();
}

const std::string kStatus = R"({"cp":0,"pd":[{"id":"p1"}],"ts":5})";

// A joined board on the fake library, holding page p1 with line g1 from its first history.
struct JoinedBoard {
    screentest::ScreenRig rig;

    JoinedBoard() {
        fakemars::reset();
        auto& s = rig.state();
        s.userManager.setCurrentUserInfo("小红", "200", FRoleType::participant, "s-9", "100");
        GlobalDataManager::instance().currentUserInfo = s.userManager.currentUserInfo;
        s.marsHost = "127.0.0.1:6390";
        s.marsConnectionFactory = [] { return std::make_unique<MarsConnection>(fakemars::resolver()); };
        s.networkMonitorFactory = [] {
            return std::make_unique<NetworkMonitor>(std::make_unique<testsupport::FakeNetworkInfo>());
        };
        s.initMarsConnect();
        history(kStatus, {lineEnvelope("A1", "g1")}, 0);
    }
    ~JoinedBoard() { rig.state().endMarsConnect(); }

    void event(const char* kind, const std::string& text) {
        fakemars::api()->post_event(fakemars::port(), kind, text.c_str(), 0);
    }
    void history(const std::string& update, const std::vector<std::string>& texts, int64_t fetchType) {
        std::vector<const char*> pointers;
        for (const auto& t : texts) pointers.push_back(t.c_str());
        MessageContentPair record{pointers.data(), int64_t(pointers.size()), update.c_str(), fetchType};
        std::vector<uint8_t> bytes(sizeof record);
        std::memcpy(bytes.data(), &record, sizeof record);
        // The port copies the record and its texts before this returns.
        fakemars::api()->post_bytes(fakemars::port(), bytes.data(), int64_t(bytes.size()));
    }
    FPagePtr page() const { return rig.state().pageManager ? rig.state().pageManager->getPageById("p1") : nullptr; }
    bool holds(const char* gid) const {
        const FPagePtr p = page();
        return p && p->graphicManager->getGraphicById(gid) != nullptr;
    }
};

// Runs `body` on a joined board in this (child) process and ends it: 0 when every check held.
template <class Body>
[[noreturn]] void runChild(Body body) {
    int code = 1;
    {
        testsupport::LogCapture log;
        JoinedBoard board;
        if (testsupport::waitUntil([&] { return board.holds("g1"); })) code = body(board, log) ? 0 : 1;
    }
    std::_Exit(code);
}

class HostileRecordDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

}  // namespace

TEST_F(HostileRecordDeathTest, DeepLiveEventsAreDroppedAndTheBoardKeepsItsWork) {
    EXPECT_EXIT(runChild([](JoinedBoard& board, testsupport::LogCapture& log) {
                    board.event("syncActionData", deepRecord("a", R"("a_cp_id":"p1")"));
                    board.event("updateWbStatus", deepRecord("pd", R"("ts":9)"));
                    board.event("laserPen", deepRecord("position", R"("is_active":true)"));
                    board.event("updateCanvasSize", deepRecord("ws_w", R"("ws_h":10)"));
                    board.event("syncActionData", lineEnvelope("A2", "g2"));
                    // Handled in posting order: once g2 is there, every deep event was handled.
                    return testsupport::waitUntil([&] { return board.holds("g2"); }) && board.holds("g1") &&
                           board.rig.state().pageManager->pages.size() == 1 &&
                           log.contains("Error parsing update content: record refused: nesting deeper than 64");
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(HostileRecordDeathTest, DeepHistoryTextsAreLeftOutAndTheRestIsApplied) {
    EXPECT_EXIT(runChild([](JoinedBoard& board, testsupport::LogCapture& log) {
                    // An increment whose status and one of whose envelopes are deep.
                    board.history(deepRecord("pd", R"("ts":9)"),
                                  {deepRecord("a", R"("a_cp_id":"p1")"), lineEnvelope("A2", "g2")}, 1);
                    if (!testsupport::waitUntil([&] { return board.holds("g2"); }) || !board.holds("g1")) return false;
                    if (!log.contains("Error parsing sync content")) return false;
                    // A board joining later gets the deep entry in its full history, and still loads.
                    board.history(kStatus,
                                  {lineEnvelope("A1", "g1"), deepRecord("a", R"("a_cp_id":"p1")"),
                                   lineEnvelope("A3", "g3")},
                                  0);
                    return testsupport::waitUntil([&] { return board.holds("g3"); }) && board.holds("g1");
                }),
                ::testing::ExitedWithCode(0), "");
}

namespace {

// The colour the canvas shows in the middle of the page, between the background's dots.
QColor shownColour(JoinedBoard& board) {
    board.rig.settled();
    const QImage shown = board.rig.window->canvas()->grab().toImage();
    return QColor(shown.pixel(shown.width() / 2 + 3, shown.height() / 2 + 3));
}

std::string pictureStatus(const std::string& pages, int cp, int ts) {
    return R"({"cp":)" + std::to_string(cp) + R"(,"pd":[)" + pages + R"(],"ts":)" + std::to_string(ts) + "}";
}

const std::string kRefusedPicture = R"("bgt":99,"bg":{"p":"file:///etc/passwd","c":"#FFFFFFFF"})";

}  // namespace

TEST(RefusedBackground, APictureThatIsNotDownloadableLeavesThePageAsItWas) {
    testsupport::LogCapture log;
    JoinedBoard board;
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g1"); }));
    const QColor dark = DefaultBgColors::DarkBgColor();
    ASSERT_EQ(shownColour(board), dark);

    // Live, on the page shown: its dots stay.
    board.event("updateWbStatus", pictureStatus(R"({"id":"p1",)" + kRefusedPicture + "}", 0, 9));
    board.event("syncActionData", lineEnvelope("A2", "g2"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g2"); }));
    EXPECT_TRUE(log.contains("---f picture background refused (not http or https): file:///etc/passwd"));
    EXPECT_EQ(board.page()->bgDrawable->getType(), WBBgType::dot);
    EXPECT_EQ(shownColour(board), dark);

    // On a page showing a picture: the picture stays.
    QTemporaryDir dir;
    QImage red(40, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("red.png")));
    auto picture = std::make_shared<FPagePathBitmapDrawable>();
    picture->localPath = dir.filePath("red.png");
    picture->imageUrl = "https://pictures.example/red.png";
    board.page()->setBackground(picture);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownColour(board) == QColor(Qt::red); }));
    board.event("updateWbStatus", pictureStatus(R"({"id":"p1",)" + kRefusedPicture + "}", 0, 10));
    board.event("syncActionData", lineEnvelope("A3", "g3"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g3"); }));
    EXPECT_EQ(board.page()->bgDrawable, picture);
    EXPECT_EQ(shownColour(board), QColor(Qt::red));

    // A new page, switched to, and every page of a later full history: the default background.
    board.event("updateWbStatus", pictureStatus(R"({"id":"p1"},{"id":"p2",)" + kRefusedPicture + "}", 1, 11));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return board.rig.state().currentPage && board.rig.state().currentPage->id == "p2";
    }));
    EXPECT_EQ(board.rig.state().currentPage->bgDrawable->getType(), WBBgType::dot);
    EXPECT_EQ(shownColour(board), dark);
    board.history(pictureStatus(R"({"id":"p1",)" + kRefusedPicture + "}", 0, 12), {lineEnvelope("A4", "g4")}, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g4"); }));
    EXPECT_EQ(board.page()->bgDrawable->getType(), WBBgType::dot);
    EXPECT_EQ(shownColour(board), dark);
}

namespace {

std::size_t valuesIn(const ordered_json& value) {
    std::size_t n = 1;
    if (value.is_structured())
        for (const auto& v : value) n += valuesIn(v);
    return n;
}

// A peer's line g<n>, made as large as the limit allows (`past`: by one more) with a member the
// loader does not read: its values, the members of one object, its bytes. Spliced in as text: the
// JSON library's own reader takes minutes over an object of 100,000 members.
std::string lineAtLimit(int n, const std::string& limit, bool past) {
    const std::string id = std::to_string(n);
    std::string text = lineEnvelope("A" + id, "g" + id);
    const std::size_t extra = past ? 1 : 0;
    std::string pad;
    if (limit == "values") {
        // The pad's own value replaces the null counted here.
        ordered_json padded = ordered_json::parse(text);
        padded["pad"] = nullptr;
        const std::size_t room = RecordText::kMaxValues - valuesIn(padded) + 1;
        pad = testsupport::jsonOfValues(room + extra, RecordText::kMaxListLength);
    } else if (limit == "members") {
        pad = testsupport::jsonOfMembers(RecordText::kMaxMembers + extra);
    }
    if (!pad.empty()) text.insert(text.size() - 1, ",\"pad\":" + pad);
    if (limit == "bytes") text.resize(RecordText::kMaxBytes + extra, ' ');
    return text;
}

const char* const kLimitReasons[][2] = {
    {"values", "record refused: more than 500000 values"},
    {"members", "record refused: an object of more than 100000 members"},
    {"bytes", "more than 16777216 bytes"},
};

}  // namespace

// Live and in a later joiner's history, a record as large as each limit allows is applied, one
// past it is refused with a line naming the limit, and the next record is applied.
TEST(RecordLimits, ARecordPastALimitIsDroppedAloneLiveAndInAHistory) {
    testsupport::LogCapture log;
    JoinedBoard board;
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g1"); }));
    std::vector<std::string> history = {lineEnvelope("A1", "g1")};
    int n = 10;
    for (const auto& [limit, reason] : kLimitReasons) {
        log.clear();
        const int under = n++, past = n++, next = n++;
        board.event("syncActionData", lineAtLimit(under, limit, false));
        board.event("syncActionData", lineAtLimit(past, limit, true));
        board.event("syncActionData", lineEnvelope("A" + std::to_string(next), "g" + std::to_string(next)));
        const std::string gid = "g" + std::to_string(next);
        ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds(gid.c_str()); })) << limit;
        EXPECT_TRUE(board.holds(("g" + std::to_string(under)).c_str())) << limit;
        EXPECT_FALSE(board.holds(("g" + std::to_string(past)).c_str())) << limit;
        EXPECT_TRUE(log.contains(QString::fromLatin1(reason))) << limit;
        history.push_back(lineAtLimit(past, limit, true));
        history.push_back(lineEnvelope("A" + std::to_string(next), "g" + std::to_string(next)));
    }
    // A board joining later: everything but the records past a limit.
    log.clear();
    history.push_back(lineEnvelope("A19", "g19"));
    board.history(kStatus, history, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g19"); }));
    for (const char* gid : {"g1", "g12", "g15", "g18"}) EXPECT_TRUE(board.holds(gid)) << gid;
    for (const char* gid : {"g11", "g14", "g17"}) EXPECT_FALSE(board.holds(gid)) << gid;
    EXPECT_TRUE(log.contains("Error parsing sync content at index 5: record refused: more than 16777216 bytes"));
}

namespace {

// Line g<n> with a member the loader does not read, long enough that the port reads the record
// where it copies it.
std::string bigLine(int n) {
    std::string text = lineEnvelope("A" + std::to_string(n), "g" + std::to_string(n));
    text.insert(text.size() - 1, ",\"pad\":\"" + std::string(PortRecord::kReadWhereCopiedBytes, 'x') + "\"");
    return text;
}

QStringList graphicIds(const JoinedBoard& board) {
    QStringList ids;
    for (const FGraphicPtr& g : board.page()->graphicManager->allGraphics) ids << g->gid;
    return ids;
}

}  // namespace

// A big record is applied as a small one, in its place among the records around it, live and in
// a later joiner's history.
TEST(RecordLimits, ABigRecordIsAppliedInItsPlaceLiveAndInAHistory) {
    JoinedBoard board;
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g1"); }));
    const std::vector<std::string> records = {lineEnvelope("A2", "g2"), bigLine(3), lineEnvelope("A4", "g4"),
                                              bigLine(5)};
    for (const std::string& r : records) board.event("syncActionData", r);
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g5"); }));
    const QStringList live = {"g1", "g2", "g3", "g4", "g5"};
    EXPECT_EQ(graphicIds(board), live);

    std::vector<std::string> history = {bigLine(1)};
    history.insert(history.end(), records.begin(), records.end());
    history.push_back(lineEnvelope("A6", "g6"));
    board.history(kStatus, history, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !board.rig.state().isJoiningHistory() && board.holds("g6"); }));
    EXPECT_EQ(graphicIds(board), live + QStringList{"g6"});
}

namespace {

// A status naming `pages` pages, padded with spaces to `bytes`.
std::string statusOfBytes(int pages, int ts, std::size_t bytes) {
    std::string entries;
    for (int i = 1; i <= pages; ++i) entries += (i > 1 ? ",{\"id\":\"p" : "{\"id\":\"p") + std::to_string(i) + "\"}";
    std::string text = pictureStatus(entries, 0, ts);
    text.insert(text.size() - 1, bytes - text.size(), ' ');
    return text;
}

}  // namespace

// A peer's status as long as its limit is applied; one byte more is refused before it is read,
// and the next status is applied. A joining board reads its history's status whatever its length
// (it has no other).
TEST(RecordLimits, APeersStatusPastItsBytesIsRefusedAndAHistorysIsRead) {
    testsupport::LogCapture log;
    JoinedBoard board;
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g1"); }));
    const std::size_t limit = MarsPortReader::kMaxStatusBytes;
    const auto pages = [&] { return board.rig.state().pageManager->pages.size(); };
    board.event("updateWbStatus", statusOfBytes(2, 20, limit));
    ASSERT_TRUE(testsupport::waitUntil([&] { return pages() == 2; }));
    board.event("updateWbStatus", statusOfBytes(3, 21, limit + 1));
    board.event("syncActionData", lineEnvelope("A2", "g2"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g2"); }));
    EXPECT_EQ(pages(), 2u);
    EXPECT_TRUE(log.contains(QStringLiteral("status refused: more than %1 bytes").arg(limit)));
    board.event("updateWbStatus", statusOfBytes(3, 22, 200));
    ASSERT_TRUE(testsupport::waitUntil([&] { return pages() == 3; }));

    board.history(statusOfBytes(4, 23, limit + 1), {lineEnvelope("A3", "g3")}, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g3") && pages() == 4; }));
}

namespace {

// A peer's copy on page p1 of the graphics `gids` name (each "<source gid>_c_<suffix>").
std::string copyEnvelope(const std::string& actionId, const std::vector<std::string>& gids) {
    ordered_json envelope = ordered_json::parse(
        R"({"a":{"id":"","type":9,"state":2,"a_u_info":{"id":"2002","roleType":2,"isRemoteMode":false,)"
        R"("nickName":"Bob","isCacheMsg":false},"curWidth":3840.0,"curHeight":2160.0,"offset_ratio_x":0.01,)"
        R"("offset_ratio_y":0.01,"g_cp":[]},"ts":1700000012345,"a_cp_id":"p1"})");
    envelope["a"]["id"] = actionId;
    for (const auto& gid : gids) envelope["a"]["g_cp"].push_back(gid);
    return envelope.dump();
}

}  // namespace

// A copy record clones each source once, under each copy gid once, and leaves out a copy gid
// already on the page, with one line for the record; a copy of a copy and the same paste again in
// a record of its own are applied, and so is the next record. A board joining later gets the same.
TEST(RecordLimits, ACopyRecordClonesEachSourceOnceUnderEachCopyGidOnce) {
    testsupport::LogCapture log;
    JoinedBoard board;
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g1"); }));
    std::vector<std::string> first(1000, "g1_c_656565_1");
    first.push_back("g1_c_666666_1");
    const std::vector<std::string> records = {
        copyEnvelope("C1", first),
        copyEnvelope("C2", {"g1_c_656565_1", "g1_c_656565_1_c_707070_2", "g1_c_676767_3"}),
        lineEnvelope("A2", "g2")};
    const auto copiesOf = [&](const char* id) {
        const auto copy = std::dynamic_pointer_cast<FActionCopy>(board.page()->actionManager->getActionById(id));
        QStringList gids;
        if (copy)
            for (const auto& g : copy->copies) gids.append(g->gid);
        return gids;
    };
    const auto check = [&](const char* road) {
        EXPECT_EQ(copiesOf("C1"), QStringList{"g1_c_656565_1"}) << road;
        EXPECT_EQ(copiesOf("C2"), (QStringList{"g1_c_656565_1_c_707070_2", "g1_c_676767_3"})) << road;
        EXPECT_FALSE(board.holds("g1_c_666666_1")) << road;
        EXPECT_EQ(log.lines().filter("---f copy record").size(), 2) << road;
        EXPECT_TRUE(log.contains("---f copy record C1: 1000 entries left out (999 repeated copy gids, 1 repeated "
                                 "sources, 0 copy gids already on the page)"))
            << road;
        EXPECT_TRUE(log.contains("---f copy record C2: 1 entries left out (0 repeated copy gids, 0 repeated "
                                 "sources, 1 copy gids already on the page)"))
            << road;
        EXPECT_FALSE(log.contains("already exists, skipping")) << road;
    };
    for (const auto& record : records) board.event("syncActionData", record);
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g2"); }));
    check("live");

    log.clear();
    std::vector<std::string> history = {lineEnvelope("A1", "g1")};
    history.insert(history.end(), records.begin(), records.end());
    history.push_back(lineEnvelope("A3", "g3"));
    board.history(kStatus, history, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g3"); }));
    check("join");
}

namespace {

// Page loaders get repositories as the program gives them, with a connect time-out and a largest
// body that a test reaches quickly, and cache into a directory of the test's own.
class DownloadingBoards {
public:
    QTemporaryDir cache;

    DownloadingBoards() : tmpdir(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", cache.path().toUtf8());
        previous = std::exchange(WhiteboardImageDownloader::factory, [] {
            auto service = std::make_shared<WhiteboardApiService>(&ApiClient::httpClient());
            service->connectTimeoutMs = 2000;
            auto repository = std::make_shared<WhiteboardRepository>(service);
            repository->maxBytes = 1024 * 1024;
            return std::shared_ptr<WhiteboardImageDownloader>(repository);
        });
    }
    ~DownloadingBoards() {
        WhiteboardImageDownloader::factory = previous;
        if (tmpdir.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", tmpdir);
        }
    }
    [[nodiscard]] QString cached(const QString& url) const {
        return QDir(cache.path()).filePath(WhiteboardRepository::cacheFileName(url));
    }

private:
    QByteArray tmpdir;
    std::function<std::shared_ptr<WhiteboardImageDownloader>()> previous;
};

std::string pictureEntry(const std::string& id, const QString& url) {
    return R"({"id":")" + id + R"(","bgt":99,"bg":{"p":")" + url.toStdString() + R"(","c":"#FFFFFFFF"}})";
}

QByteArray redPng() {
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    return bytes;
}

QString pictureUrlOf(const FPagePtr& page) {
    const auto picture = page ? std::dynamic_pointer_cast<FPagePathBitmapDrawable>(page->bgDrawable) : nullptr;
    return picture ? picture->imageUrl : QString();
}

}  // namespace

TEST(PeerPictureBackground, IsDownloadedShownAndJoinedWhileEachHostilePictureIsRefused) {
    using Mode = testsupport::LoopbackHttp::Mode;
    testsupport::LoopbackHttp http;
    http.answers["/red.png"] = {200, redPng()};
    http.answers["/joined.png"] = {200, redPng()};
    http.answers["/second.png"] = {200, redPng()};
    http.answers["/bomb.png"] = {200, testsupport::flatPng(30000, 30000)};
    http.answers["/endless.png"] = {200, {}, Mode::endless};
    http.answers["/silent.png"] = {200, {}, Mode::silent};
    http.answers["/page.html"] = {200, "<html>a page, not a picture</html>"};
    const QByteArray whole = testsupport::flatPng(1000, 1000);
    http.answers["/torn.png"] = {200, whole.left(whole.size() / 2)};
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString closedUrl = QStringLiteral("http://127.0.0.1:%1/red.png").arg(closed.serverPort());
    closed.close();

    DownloadingBoards downloads;
    testsupport::LogCapture log;
    JoinedBoard board;
    ASSERT_TRUE(testsupport::waitUntil([&] { return board.holds("g1"); }));
    int ts = 6;
    const QString red = http.url("/red.png");
    board.event("updateWbStatus", pictureStatus(pictureEntry("p1", red), 0, ts++));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownColour(board) == QColor(Qt::red); }));
    EXPECT_TRUE(log.contains(QStringLiteral("切换pic背景成功 -> ") + downloads.cached(red)));

    // Each refused with one line naming what it passed; the page keeps its picture.
    const std::pair<QString, QString> refused[] = {
        {http.url("/bomb.png"), "picture of 30000 x 30000 pixels is above the limit of 4194304 pixels"},
        {http.url("/endless.png"), "picture larger than 1048576 bytes"},
        {http.url("/silent.png"), "no answer within 2000 ms"},
        {closedUrl, "Connection refused"},
        {http.url("/page.html"), "not a picture of a known size"},
        // Its header passes; its pixels are not all there.
        {http.url("/torn.png"), "Unable to read image data"},
    };
    int failures = 0;
    for (const auto& [url, why] : refused) {
        SCOPED_TRACE(url.toStdString());
        board.event("updateWbStatus", pictureStatus(pictureEntry("p1", url), 0, ts++));
        const QString refusal = QStringLiteral("切换pic背景出错 -> ") + url;
        ASSERT_TRUE(testsupport::waitUntil([&] { return log.contains(refusal); }));
        EXPECT_TRUE(log.contains(refusal + ": " + why));
        EXPECT_EQ(log.lines().filter(QStringLiteral("切换pic背景出错")).size(), ++failures);
        EXPECT_EQ(pictureUrlOf(board.page()), red);
        EXPECT_EQ(shownColour(board), QColor(Qt::red));
    }

    // A page off screen keeps only the file until it is shown.
    const QString second = http.url("/second.png");
    board.event("updateWbStatus",
                pictureStatus(pictureEntry("p1", red) + "," + pictureEntry("p2", second), 0, ts++));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return log.contains(QStringLiteral("切换pic背景成功 -> ") + downloads.cached(second)); }));
    const FPagePtr p2 = board.rig.state().pageManager->getPageById("p2");
    ASSERT_EQ(pictureUrlOf(p2), second);
    EXPECT_FALSE(std::dynamic_pointer_cast<FPagePathBitmapDrawable>(p2->bgDrawable)->image);
    board.event("updateWbStatus",
                pictureStatus(pictureEntry("p1", red) + "," + pictureEntry("p2", second), 1, ts++));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return board.rig.state().currentPage == p2 && shownColour(board) == QColor(Qt::red);
    }));

    // A board joining now gets the picture its history names.
    const QString joined = http.url("/joined.png");
    board.history(pictureStatus(pictureEntry("p1", joined), 0, ts++), {lineEnvelope("A1", "g1")}, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return board.holds("g1") && pictureUrlOf(board.page()) == joined && shownColour(board) == QColor(Qt::red);
    }));
    EXPECT_EQ(log.lines().filter(QStringLiteral("切换pic背景出错")).size(), failures);
}
