/*
 * Drives a whole screen through its state object and checks how queued repaints become frames, how
 * the page on screen is switched and reported to the host, and how a page is written to a PNG.
 * Tests that count frames first wait for the rig to settle, so that start-up painting is not
 * counted. Frames arrive later than the calls that ask for them and are awaited through counters
 * and flags, while calls to the host are collected in a HostLog. The snapshot tests share a page
 * with one red box and judge an export by its pixels, the files left behind and that log.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include "action/f_action_manager.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_type.h"
#include "model/f_constants.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "painter/custom_painter/dot_drawable.h"
#include "painter/custom_painter/grid_drawable.h"
#include "screen_test_support.h"
#include "support/box_graphic.h"
#include "ui/f_whiteboard_painter.h"

using screentest::Exported;
using screentest::exported;
using screentest::ScreenRig;

namespace {

// Stands in for the host and keeps each call's method and value in order, so that a test can check
// what was sent and also that nothing was. The callback holds this object's address, so a log must
// not be moved once attached.
struct HostLog {
    std::vector<std::pair<QString, ordered_json>> calls;
    void attach(FWhiteBoardStatusState& s) {
        // Takes the place of whatever callback the state had before.
        s.hostCallback = [this](const QString& m, const ordered_json& v) { calls.emplace_back(m, v); };
    }
    [[nodiscard]] int count(const QString& method) const {
        int n = 0;
        for (const auto& c : calls) n += c.first == method ? 1 : 0;
        return n;
    }
};

}  // namespace

// Queues two repaints back to back. The second area also covers the first box, so a box drawn just
// once shows that the second task did not paint the first one's live graphic again.
TEST(RedrawPacing, TasksArePaintedOneFramePerTaskInOrder) {
    ScreenRig rig(QSize(400, 225));
    ASSERT_TRUE(rig.settled());
    auto& s = rig.state();
    auto a = testsupport::box(QRectF(10, 10, 20, 20), Qt::red);
    auto b = testsupport::box(QRectF(50, 10, 20, 20), Qt::blue);
    std::vector<int> order;
    // Looks at the draw counts after each frame. A frame with a painted and b not yet records 1,
    // and the first frame with b painted records 2. Had one frame painted both, the list would be
    // {2} instead of {1, 2}.
    QObject::connect(&s, &FWhiteBoardStatusState::framePainted, &s, [&] {
        if (a->draws > 0 && (order.empty() || order.back() != 1) && b->draws == 0) order.push_back(1);
        if (b->draws > 0 && (order.empty() || order.back() != 2)) order.push_back(2);
    });
    const int before = s.framesPainted;
    const auto empty = FRedrawModel::emptyList();
    s.setupRectList({DirtyRect(0, 0, 40, 40)}, FDrawerType::doing, a, QPainter::CompositionMode_SourceOver,
                    false, empty, empty, s.currentPage);
    s.setupRectList({DirtyRect(0, 0, 80, 40)}, FDrawerType::doing, b, QPainter::CompositionMode_SourceOver,
                    false, empty, empty, s.currentPage);
    // Waits for the queue to go idle as well, so that no frame is still due when the counts are
    // compared.
    ASSERT_TRUE(testsupport::waitUntil([&] { return b->draws > 0 && !s.isProcessingRedraw; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_GE(s.framesPainted - before, 2);
    EXPECT_EQ(a->draws, 1);  // each task's live graphic is painted in its own frame only
}

TEST(RedrawPacing, ABacklogCollapsesIntoOneFullRedraw) {
    ScreenRig rig(QSize(400, 225));
    ASSERT_TRUE(rig.settled());
    auto& s = rig.state();
    auto box = testsupport::box(QRectF(10, 10, 20, 20), Qt::red);
    // Only the page holds this box. The tasks below carry their own live boxes and empty lists, so
    // painting it takes a redraw of the page itself.
    s.currentPage->graphicManager->addGraphic(box);
    const auto empty = FRedrawModel::emptyList();
    const int before = s.framesPainted;
    // The loop itself never waits for a frame, so the tasks pile up faster than they can be
    // painted.
    for (int i = 0; i < 40; ++i) {
        auto live = testsupport::box(QRectF(i, 50, 5, 5), Qt::green);
        s.setupRectList({DirtyRect(0, 0, 50, 60)}, FDrawerType::doing, live,
                        QPainter::CompositionMode_SourceOver, false, empty, empty, s.currentPage);
    }
    EXPECT_LE(s.redrawTasks.size(), FWhiteBoardStatusState::kMaxRedrawBacklog);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !s.isProcessingRedraw; }));
    // One frame for each task would take 40, so staying below 12 shows that the backlog was
    // merged.
    EXPECT_LT(s.framesPainted - before, 12);
    EXPECT_GE(box->draws, 1);  // the full redraw painted the page's graphics
}

// Selecting a page changes the current page and the tool's page at once, whereas the painter moves
// over later and is waited for. By then the old page must have let go of it.
TEST(Pages, StartUpHasOneSelectedPageAndSwitchingMovesThePainter) {
    ScreenRig rig(QSize(400, 225));
    ASSERT_TRUE(rig.settled());
    auto& s = rig.state();
    auto tool = rig.recordingTool();
    auto first = s.currentPage;
    auto second = s.pageManager->generatePage();
    ASSERT_TRUE(second);
    ASSERT_TRUE(s.pageManager->selectPage(1));
    EXPECT_EQ(s.currentPage, second);
    EXPECT_EQ(tool->page, second);
    EXPECT_GE(tool->stops, 1);  // work in progress on the old page is cut short
    ASSERT_TRUE(testsupport::waitUntil([&] { return second->painter == s.whiteboardPainter; }));
    EXPECT_EQ(first->painter, nullptr);
}

TEST(Pages, AvailabilityReachesTheHostOnlyForThePageOnScreen) {
    ScreenRig rig(QSize(400, 225));
    auto& s = rig.state();
    HostLog host;
    host.attach(s);
    // Creating a page does not select it, so this one stays off screen and its three changes must
    // not reach the host.
    auto other = s.pageManager->generatePage();
    s.onPageUndoEnable(other, true);
    s.onPageRedoEnable(other, true);
    s.onPageClearEnable(other, true);
    EXPECT_TRUE(host.calls.empty());
    s.onPageUndoEnable(s.currentPage, true);
    s.onPageClearEnable(s.currentPage, false);
    // Stops the test when the count is wrong, as the lines below index both entries.
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0].first, "undoEnableCompleteCallback");
    EXPECT_EQ(host.calls[0].second, true);
    EXPECT_EQ(host.calls[1].first, "clearEnableCompleteCallback");
    EXPECT_EQ(host.calls[1].second, false);
}

TEST(Pages, DarkBackgroundTestLooksAtDotBackgroundsOnly) {
    ScreenRig rig(QSize(400, 225));
    auto& s = rig.state();
    HostLog host;
    host.attach(s);
    // Each row makes its own drawable. The sent column tells whether the host is informed, and
    // dark is the value it should then get.
    struct Case {
        std::function<FPageBgDrawablePtr()> make;
        bool sent;
        bool dark;
    } cases[] = {
        {[] {
             auto d = std::make_shared<DotDrawable>();
             d->bgColor = QColor(0x56, 0x56, 0x57);
             return d;
         },
         true, true},
        {[] {
             auto d = std::make_shared<DotDrawable>();
             d->bgColor = QColor(0xF1, 0xF3, 0xF6);
             return d;
         },
         true, false},
        {[] { return std::make_shared<GridDrawable>(); }, false, false},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        // Starting from dark gives the rows a meaning: the light dot background must actively turn
        // the flag off, and the grid must leave it on.
        s.isDarkMode = true;
        s.currentPage->bgDrawable = c.make();
        s.changeAutoColorByBgType();
        ASSERT_EQ(host.count("bgColorChangeCallback"), c.sent ? 1 : 0);
        EXPECT_EQ(s.isDarkMode, c.sent ? c.dark : true);
        if (c.sent) {
            EXPECT_EQ(host.calls.back().second, c.dark);
        }
    }
}

// The second page is selected first, so the background landing on the front page shows that the
// choice does not follow the selection. A bounded board gets dark dots, an infinite one an empty
// background.
TEST(Pages, DefaultBackgroundGoesToTheFirstPage) {
    for (const bool infinite : {false, true}) {
        ScreenRig rig(QSize(400, 225), infinite);
        auto& s = rig.state();
        s.pageManager->generatePage();
        s.pageManager->selectPage(1);
        s.setDefaultPageBgDrawable();
        const auto& bg = s.pageManager->pages.front()->bgDrawable;
        ASSERT_TRUE(bg);
        if (infinite) {
            EXPECT_EQ(bg->getType(), WBBgType::empty);
        } else {
            ASSERT_EQ(bg->getType(), WBBgType::dot);
            EXPECT_EQ(bg->getBgColor().rgba(), DefaultBgColors::DarkBgColor().rgba());
        }
    }
}

TEST(Pages, AManagerWithoutSelectionShowsItsFirstPage) {
    ScreenRig rig(QSize(400, 225));
    auto& s = rig.state();
    auto tool = rig.recordingTool();
    // Keeps the former manager alive after it is replaced, so that its emptied page list can still
    // be read.
    auto old = s.pageManager;
    auto fresh = std::make_shared<FPageManager>(1920, 1080);
    fresh->generatePage();
    fresh->generatePage();
    // Guards the premise: two pages exist and neither is selected, so the state has to choose the
    // first by itself.
    ASSERT_FALSE(fresh->getActivePage());
    s.onPageManagerChangedFromHistoryData(fresh);
    EXPECT_EQ(s.pageManager, fresh);
    EXPECT_EQ(s.currentPage, fresh->pages.front());
    EXPECT_EQ(tool->page, fresh->pages.front());
    EXPECT_EQ(fresh->pages.front()->painter, s.whiteboardPainter);
    EXPECT_TRUE(old->pages.empty());  // released
    EXPECT_GE(tool->stops, 1);
}

// Gives each snapshot test a settled screen with one red box, 30 by 40 at (10, 20). Pixel (20, 30)
// therefore falls inside it and (100, 100) outside.
class Snapshot : public ::testing::Test {
protected:
    ScreenRig rig{QSize(400, 225)};
    // Bound to the rig's state, so the rig has to be declared before it.
    FWhiteBoardStatusState& s = rig.state();
    QTemporaryDir dir;
    HostLog host;

    void SetUp() override {
        // A failed assertion here keeps the test body from running. The log is attached only after
        // settling, so calls made during start-up are not in it.
        ASSERT_TRUE(rig.settled());
        ASSERT_TRUE(dir.isValid());
        host.attach(s);
        s.currentPage->graphicManager->addGraphic(testsupport::box(QRectF(10, 20, 30, 40), Qt::red));
    }
};

TEST_F(Snapshot, WritesAPngOfTheCanvasSizeAndTellsTheHost) {
    const QString path = dir.filePath("shot.png");
    ASSERT_EQ(exported(s, path).written, path);
    QImage png(path);
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(400, 225));
    EXPECT_EQ(QColor(png.pixel(20, 30)), QColor(Qt::red));
    EXPECT_NE(QColor(png.pixel(100, 100)), QColor(Qt::red));
    ASSERT_EQ(host.count("snapShotSaveSucCallback"), 1);
    EXPECT_EQ(host.calls.back().second.get<QString>(), path);
    // Only the PNG itself is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"shot.png"});
}

TEST_F(Snapshot, ABackgroundPictureIsStretchedUnderTheGraphics) {
    // Only 2 by 2 pixels, so blue at (300, 200) proves that the picture was stretched across the
    // canvas and not drawn at its own size.
    QImage bg(2, 2, QImage::Format_ARGB32);
    bg.fill(QColor(0, 0, 255));
    const QString path = dir.filePath("bg.png");
    ASSERT_TRUE(exported(s, path, bg).written);
    QImage png(path);
    EXPECT_EQ(QColor(png.pixel(300, 200)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(png.pixel(20, 30)), QColor(Qt::red));
}

TEST_F(Snapshot, FailuresWriteNothingAndAreNotReportedAsSuccess) {
    const QString cases[] = {
        "relative/shot.png",
        "",
        dir.filePath("missing-folder/shot.png"),
        dir.path(),  // a directory
    };
    for (const auto& path : cases) {
        const Exported result = exported(s, path);
        // A failure still has to answer. Without the answered flag, an export that never reported
        // back would look the same as a refused one.
        EXPECT_TRUE(result.answered && !result.written) << path.toStdString();
    }
    EXPECT_EQ(host.count("snapShotSaveSucCallback"), 0);
    // The export must not create the missing parent folder on its own.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing-folder")));
    // An existing file is replaced whole.
    const QString path = dir.filePath("old.png");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a png");
    }
    ASSERT_TRUE(exported(s, path).written);
    // The old text does not decode as an image, so a valid one here means the contents were
    // replaced.
    EXPECT_FALSE(QImage(path).isNull());
}

TEST_F(Snapshot, RefusesANulInThePathAndWritesOnlyOverNothingOrARegularFile) {
    testsupport::LogCapture log;
    struct Case {
        const char* what;
        QString path;
        // The checks capture the paths below by reference, which works because those variables
        // live until the end of the test.
        std::function<void()> check;  // what must still be there afterwards
    };
    std::vector<Case> cases;
    // The file system would take the name up to the NUL.
    const QString cut = dir.filePath("cut");
    cases.push_back({"a NUL", cut + QChar(u'\0') + ".png", [&] { EXPECT_FALSE(QFileInfo::exists(cut)); }});
    const QString fifo = dir.filePath("fifo.png");
    // Opening a FIFO for writing normally blocks until someone reads from it, so the export has to
    // refuse it without waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    cases.push_back({"a FIFO", fifo, [&] {
                         struct stat st {};
                         // lstat examines the entry itself without following links, so it tells
                         // whether the FIFO is still there or was replaced by a file.
                         ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
                         EXPECT_TRUE(S_ISFIFO(st.st_mode));
                     }});
    const QString dangling = dir.filePath("dangling.png");
    const QString nowhere = dir.filePath("nowhere.png");
    ASSERT_TRUE(QFile::link(nowhere, dangling));
    // Writing through the link would create the file it names, so that file must still be absent.
    cases.push_back({"a link to nothing", dangling, [&] { EXPECT_FALSE(QFileInfo::exists(nowhere)); }});
    // A device node of our own (the null device's numbers); making one needs the privilege.
    const QString device = dir.filePath("device.png");
    // Where mknod is not permitted the case is left out and the test does not fail.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        cases.push_back({"a device node", device, [&] {
                             struct stat st {};
                             ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &st), 0);
                             EXPECT_TRUE(S_ISCHR(st.st_mode));
                         }});
    }
    for (const auto& c : cases) {
        // Cleared for each case, so that the message found below belongs to this export and not to
        // an earlier one.
        log.clear();
        const Exported result = exported(s, c.path);
        EXPECT_TRUE(result.answered && !result.written) << c.what;
        c.check();
        EXPECT_TRUE(log.contains("---f snapshot failed")) << c.what;
    }
    EXPECT_EQ(host.count("snapShotSaveSucCallback"), 0);
    // A link to a regular file writes the file it points to.
    const QString target = dir.filePath("target.png");
    // Unlike the dangling link above, this one leads to an existing, empty regular file.
    const QString link = dir.filePath("link.png");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(exported(s, link).written);
    // Reads the target, not the link: had the link itself been replaced by the PNG, the target
    // would still be empty and give a null image.
    EXPECT_FALSE(QImage(target).isNull());
}
