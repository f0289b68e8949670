#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>

#include "action/f_action_manager.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_manager.h"
#include "message/kiv_drawer_message_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"
#include "page/interface/f_on_page_listener.h"
#include "painter/custom_painter/dot_drawable.h"
#include "painter/custom_painter/empty_bg_drawable.h"
#include "painter/custom_painter/f_page_path_bitmap_drawable.h"
#include "support/test_board.h"
#include "support/test_support.h"
#include "ui/f_whiteboard_painter.h"

namespace {

// Selections and clear-enable changes, in one list.
struct SelectionListener : testsupport::SelectionListener {
    SelectionListener() : testsupport::SelectionListener(true) {}
};

FPagePtr page(const QString& id) {
    auto p = FPage::create();
    p->id = id;
    return p;
}

TEST(FPageManagerTest, GeneratedPagesStopAtOneHundred) {
    auto manager = std::make_shared<FPageManager>(1920, 1080);
    for (int i = 0; i < 99; ++i) manager->addPage(FPage::create());
    const auto last = manager->generatePage();
    ASSERT_TRUE(last);
    EXPECT_EQ(manager->pages.size(), 100u);
    EXPECT_EQ(manager->currentPageIndex, -1);  // appended, not selected
    EXPECT_EQ(last->actionManager->delegate.lock(), manager);
    EXPECT_TRUE(last->id.startsWith("p_"));
    EXPECT_EQ(manager->generatePage(), nullptr);
    EXPECT_EQ(manager->pages.size(), 100u);
    // Pages read from records are not limited.
    manager->addPage(FPage::create());
    EXPECT_EQ(manager->pages.size(), 101u);
}

TEST(FPageManagerTest, ListenersAreToldOfSelectionsInOrder) {
    FPageManager manager(1920, 1080);
    SelectionListener first;
    SelectionListener second;
    manager.pageListeners = {&first, &second};
    manager.addPage(page("A"));
    manager.addPage(page("B"));
    EXPECT_TRUE(manager.selectPage(0));
    EXPECT_FALSE(manager.selectPage(0));
    EXPECT_FALSE(manager.selectPage(-1));
    EXPECT_FALSE(manager.selectPage(2));
    EXPECT_TRUE(manager.selectPage(1));
    EXPECT_EQ(first.events, (QStringList{"->A", "A>B"}));
    EXPECT_EQ(second.events, first.events);
}

// A peer's status record replaces or removes the page under the selected index and then selects
// that same index: the screen must hear of the page now there, with the page it showed as the old.
TEST(FPageManagerTest, ReplacedOrRemovedSelectedPageIsAnnouncedAtTheSameIndex) {
    FPageManager manager(1920, 1080);
    SelectionListener listener;
    manager.pageListeners = {&listener};
    auto a = page("A");
    auto b = page("B");
    auto c = page("C");
    manager.addPage(a);
    manager.addPage(b);
    manager.selectPage(1);
    // Replaced: B is taken out, C put in its place.
    manager.pages[1] = c;
    EXPECT_TRUE(manager.selectPage(1));
    // Removed: A goes and C slides to index 0; B, appended, now stands at the selected index.
    manager.pages.erase(manager.pages.begin());
    manager.addPage(b);
    EXPECT_TRUE(manager.selectPage(1));
    EXPECT_FALSE(manager.selectPage(1));
    EXPECT_EQ(listener.events, (QStringList{"->B", "B>C", "C>B"}));
}

TEST(FPageManagerTest, AListenerMayChangeTheListWhileItIsTold) {
    FPageManager manager(1920, 1080);
    SelectionListener remover;
    SelectionListener removed;
    SelectionListener added;
    manager.pageListeners = {&remover, &removed};
    remover.onSelected = [&] {
        manager.removeListener(&removed);
        manager.pageListeners.push_back(&added);
    };
    manager.addPage(page("A"));
    manager.selectPage(0);
    EXPECT_EQ(remover.events.size(), 1);
    EXPECT_TRUE(removed.events.isEmpty());
    EXPECT_TRUE(added.events.isEmpty());  // joined during this round
    manager.onClearStatusChanged(manager.pages.front(), true);
    EXPECT_EQ(added.events, QStringList{"clear:A:1"});
}

TEST(FPageManagerTest, ReleaseUnloadsLoadedPagesAndEmptiesTheList) {
    FPageManager manager(1920, 1080);
    auto shown = page("A");
    auto hidden = page("B");
    manager.addPage(shown);
    manager.addPage(hidden);
    manager.selectPage(0);
    shown->reload();
    FWhiteBoardPainter painter;
    hidden->setPainter(&painter);  // shown once without a reload
    manager.release();
    EXPECT_TRUE(manager.pages.empty());
    EXPECT_FALSE(shown->isLoaded);
    EXPECT_EQ(hidden->painter, nullptr);
    EXPECT_EQ(manager.currentPageIndex, 0);
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override { GlobalDataManager::resetForTest(); }
    void TearDown() override { GlobalDataManager::resetForTest(); }
};

TEST_F(PageTest, NewPageHasADotBackground) {
    const auto p = FPage::create();
    ASSERT_TRUE(p->bgDrawable);
    EXPECT_NE(dynamic_cast<DotDrawable*>(p->bgDrawable.get()), nullptr);
    EXPECT_TRUE(p->actionManager->getActions().empty());
}

// A page shown without ever being reloaded (the start-up page) still gives up the painter when
// it leaves the screen, and so does its picture background.
TEST_F(PageTest, LeavingTheScreenAlwaysDropsThePainter) {
    FWhiteBoardPainter painter;
    auto p = page("A");
    auto picture = std::make_shared<FPagePathBitmapDrawable>();
    p->setBackground(picture);
    p->setPainter(&painter);
    EXPECT_EQ(picture->painter, &painter);
    p->unload();
    EXPECT_EQ(p->painter, nullptr);
    EXPECT_EQ(picture->painter, nullptr);
}

TEST_F(PageTest, BackgroundChangeAsksThePainterOnScreenForARedraw) {
    FWhiteBoardPainter painter;
    painter.messageQueue = painter.makeMessageQueue();
    auto p = page("A");
    p->setBackground(std::make_shared<EmptyBgDrawable>());
    EXPECT_TRUE(painter.messageQueue->queue.empty());  // not on screen: nothing posted
    p->setPainter(&painter);
    p->setBackground(std::make_shared<EmptyBgDrawable>());
    ASSERT_EQ(painter.messageQueue->queue.size(), 1u);
    EXPECT_EQ(painter.messageQueue->queue.front()->messageType, KIVDrawerMessageType::bg_changed);
    // A picture asks for its redraw itself once decoded; without a file there is nothing to post.
    auto picture = std::make_shared<FPagePathBitmapDrawable>();
    p->setBackground(picture);
    EXPECT_EQ(picture->painter, &painter);
    EXPECT_EQ(painter.messageQueue->queue.size(), 1u);
}

class Square : public FGraphic {
public:
    Square(QRectF r, QColor c, int k = FGraphic::kindNormal) : rect(r), color(c) { kind = k; }
    QRectF rect;
    QColor color;
    [[nodiscard]] int getType() const override { return 16; }
    void onDraw(QPainter& canvas) override { canvas.fillRect(rect, color); }
    [[nodiscard]] DirtyRect getBound() const override { return DirtyRect::fromRect(rect); }
};

TEST_F(PageTest, SnapshotPaintsBackgroundAndGraphicsButNoNameLabels) {
    auto& data = GlobalDataManager::instance();
    data.drawerWidth = 100;
    data.drawerHeight = 50;
    auto p = page("A");
    auto bg = std::make_shared<EmptyBgDrawable>();
    bg->bgColor = QColor(Qt::green);
    p->setBackground(bg);
    auto square = std::make_shared<Square>(QRectF(0, 0, 20, 20), Qt::red);
    square->gid = "s";
    auto label = std::make_shared<Square>(QRectF(50, 0, 20, 20), Qt::blue, FGraphic::kindNameLabel);
    label->gid = "l";
    p->graphicManager->addGraphic(square);
    p->graphicManager->addGraphic(label);
    ASSERT_TRUE(p->graphicManager->drawingList.contains(label));

    const QImage image = p->snapShotToImage(100, 50);
    ASSERT_EQ(image.size(), QSize(100, 50));
    EXPECT_EQ(image.pixel(10, 10), 0xFFFF0000);
    EXPECT_EQ(image.pixel(60, 10), 0xFF00FF00);

    // A given picture replaces the background, stretched over the page.
    QImage given(10, 10, QImage::Format_ARGB32_Premultiplied);
    given.fill(Qt::white);
    const QImage over = p->snapShotToImage(100, 50, given);
    EXPECT_EQ(over.pixel(60, 10), 0xFFFFFFFF);
    EXPECT_EQ(over.pixel(10, 10), 0xFFFF0000);

    // Another size: drawn at the drawer size, then scaled.
    const QImage half = p->snapShotToImage(50, 25);
    ASSERT_EQ(half.size(), QSize(50, 25));
    EXPECT_EQ(half.pixel(5, 5), 0xFFFF0000);
    EXPECT_EQ(half.pixel(30, 5), 0xFF00FF00);

    // A zero drawer size still gives an image.
    data.drawerWidth = 0;
    EXPECT_FALSE(p->snapShotToImage(0, 50).isNull());
}

// Holds each download's callback so the test decides when and how it answers.
class HeldDownloads : public WhiteboardImageDownloader {
public:
    std::vector<Callback> pending;
    void downloadWhiteboardImage(const QString&, const QString&, Callback callback) override {
        pending.push_back(std::move(callback));
    }
};

TEST_F(PageTest, UrlBackgroundIsSetOnlyWhenTheDownloadGivesAPictureThatDecodes) {
    QTemporaryDir dir;
    const auto save = [&](const char* name, Qt::GlobalColor colour) {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(colour);
        const QString file = dir.filePath(name);
        EXPECT_TRUE(image.save(file));
        return file;
    };
    const QString file = save("bg.png", Qt::red);
    const QString blue = save("blue.png", Qt::blue);
    // A whole header over half a body: its size is known, its pixels are not.
    const QString torn = dir.filePath("torn.png");
    {
        QFile whole(file);
        QFile half(torn);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && half.open(QIODevice::WriteOnly));
        const QByteArray bytes = whole.readAll();
        half.write(bytes.left(bytes.size() / 2));
    }
    auto downloads = std::make_shared<HeldDownloads>();
    auto p = page("A");
    const auto dots = p->bgDrawable;
    int done = 0;
    testsupport::LogCapture log;
    const auto refusals = [&] { return log.lines().filter(QStringLiteral("切换pic背景出错")).size(); };

    // Neither a failed download nor a file that does not decode replaces the background.
    p->setUrlBackground("http://x/a.png", Qt::white, downloads, [&] { ++done; });
    downloads->pending.back()(std::nullopt, QStringLiteral("http://x/a.png: HTTP status 404"));
    p->setUrlBackground("http://x/torn.png", Qt::white, downloads, [&] { ++done; });
    downloads->pending.back()(torn, std::nullopt);
    ASSERT_TRUE(testsupport::waitUntil([&] { return refusals() == 2; }));
    EXPECT_TRUE(log.contains(QStringLiteral("切换pic背景出错 -> http://x/torn.png: ")));
    EXPECT_EQ(p->bgDrawable, dots);
    EXPECT_EQ(done, 0);

    p->setUrlBackground("http://x/a.png", Qt::white, downloads, [&] { ++done; });
    downloads->pending.back()(file, std::nullopt);
    ASSERT_TRUE(testsupport::waitUntil([&] { return done == 1; }));
    auto picture = std::dynamic_pointer_cast<FPagePathBitmapDrawable>(p->bgDrawable);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->localPath, file);
    EXPECT_EQ(picture->imageUrl, "http://x/a.png");
    EXPECT_EQ(picture->bgColor, QColor(Qt::white));
    // Decoded once the page is loaded, not before.
    EXPECT_TRUE(picture->isUnloaded);
    EXPECT_FALSE(picture->image);
    p->reload();
    EXPECT_TRUE(testsupport::waitUntil([&] { return picture->image.has_value(); }));

    // A picture background already there is renewed in place, by the picture already decoded.
    p->setUrlBackground("http://x/b.png", Qt::black, downloads, [&] { ++done; });
    downloads->pending.back()(blue, std::nullopt);
    ASSERT_TRUE(testsupport::waitUntil([&] { return done == 2; }));
    EXPECT_EQ(p->bgDrawable, picture);
    EXPECT_EQ(picture->imageUrl, "http://x/b.png");
    ASSERT_TRUE(picture->image);
    EXPECT_EQ(picture->image->pixelColor(0, 0), QColor(Qt::blue));

    // Of two requests, an older one answering last changes nothing.
    p->setUrlBackground("http://x/older.png", Qt::black, downloads, [&] { ++done; });
    auto older = downloads->pending.back();
    p->setUrlBackground("http://x/newer.png", Qt::black, downloads, [&] { ++done; });
    downloads->pending.back()(file, std::nullopt);
    older(blue, std::nullopt);
    ASSERT_TRUE(testsupport::waitUntil([&] { return done == 3; }));
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(picture->imageUrl, "http://x/newer.png");
    EXPECT_EQ(picture->image->pixelColor(0, 0), QColor(Qt::red));

    // An answer after the page is gone is dropped.
    p->setUrlBackground("http://x/c.png", Qt::black, downloads, [&] { ++done; });
    auto late = downloads->pending.back();
    p.reset();
    picture.reset();
    late(file, std::nullopt);
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(refusals(), 3);  // the page that is gone, once
}

}  // namespace
