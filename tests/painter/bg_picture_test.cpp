/*
 * Checks the background that shows a picture from a file or an asset: how it loads, paints,
 * exports and unloads. Loading finishes some time after loadBitmap() or reload() returns, so the
 * tests wait until the image is set or a log line appears before they look at the result. A
 * finished load tells the attached painter through a bg_changed message, which the tests count in
 * a queue that keeps its messages. Drawing uses the loaded image, whereas a snapshot reads its
 * source again from localPath.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "message/kiv_drawer_message_type.h"
#include "message/queue/f_simple_message_queue.h"
#include "model/f_constants.h"
#include "painter/custom_painter/f_page_path_bitmap_drawable.h"
#include "support/test_support.h"
#include "ui/f_whiteboard_painter.h"

namespace {

using testsupport::kRed;
using testsupport::kGreen;
using testsupport::kMarker;

// A painter whose queue collects messages without handing them out.
struct CollectingPainter {
    FWhiteBoardPainter painter;
    CollectingPainter() { painter.messageQueue = painter.makeMessageQueue(); }
    // Counts what is still in the queue, which equals everything posted only because no test here
    // drains it.
    [[nodiscard]] int posted(int type) const {
        int n = 0;
        for (const auto& m : painter.messageQueue->queue) n += m->messageType == type ? 1 : 0;
        return n;
    }
};

// PNG is lossless, so the colour can be compared exactly after loading. The file lives in the
// caller's directory, which has to outlast the load and any later snapshot; a second call with the
// same directory overwrites it.
QString writePicture(const QTemporaryDir& dir, QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = dir.filePath(QStringLiteral("bg.png"));
    EXPECT_TRUE(image.save(path));
    return path;
}

QImage paint(FPageBgDrawable& bg, QSize size, bool snapshot = false) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(kMarker));
    QPainter p(&image);
    if (snapshot) {
        bg.snapShot(p, QSizeF(size));
    } else {
        bg.draw(p, QSizeF(size));
    }
    return image;
}

}  // namespace

TEST(FPagePathBitmapDrawableTest, PictureFromAFileIsFittedCentredAndAnnounced) {
    QTemporaryDir dir;
    const QString path = writePicture(dir, {400, 200}, Qt::green);
    CollectingPainter rig;
    auto bg = std::make_shared<FPagePathBitmapDrawable>();
    EXPECT_EQ(bg->getType(), WBBgType::picture);
    bg->bgColor = QColor(Qt::red);
    // Nothing at all before the picture arrives, not even the colour.
    EXPECT_EQ(paint(*bg, {800, 800}).pixel(400, 100), kMarker);
    // Attached before loading starts, so that the finished load has a painter to notify.
    bg->setWhiteboardDrawable(&rig.painter);
    bg->loadBitmap(path);
    ASSERT_TRUE(testsupport::waitUntil([&] { return bg->image.has_value(); }));
    EXPECT_EQ(rig.posted(KIVDrawerMessageType::bg_changed), 1);
    // 400 x 200 on 800 x 800: scaled by 2 and drawn at (0, 200), the colour above and below.
    const QImage image = paint(*bg, {800, 800});
    // The scale is min(800 / 400, 800 / 200) = 2, giving 800 x 400 and leaving (800 - 400) / 2 =
    // 200 above and below. The sample at y = 595 is just inside the lower edge at 600.
    EXPECT_EQ(image.pixel(400, 100), kRed);
    EXPECT_EQ(image.pixel(400, 210), kGreen);
    EXPECT_EQ(image.pixel(5, 595), kGreen);
    EXPECT_EQ(image.pixel(400, 700), kRed);
    // The export reads the file again.
    EXPECT_EQ(paint(*bg, {800, 800}, true).pixel(400, 400), kGreen);
}

TEST(FPagePathBitmapDrawableTest, PictureFromAnAssetKeyOnScreenAndInTheExport) {
    CollectingPainter rig;
    auto bg = std::make_shared<FPagePathBitmapDrawable>();
    bg->setWhiteboardDrawable(&rig.painter);
    // Setting the path and calling reload() takes the place of loadBitmap() here.
    bg->localPath = QStringLiteral("assets/images/selected_rotate.png");
    bg->reload();
    ASSERT_TRUE(testsupport::waitUntil([&] { return bg->image.has_value(); }));
    EXPECT_FALSE(bg->image->isNull());
    EXPECT_EQ(rig.posted(KIVDrawerMessageType::bg_changed), 1);
    // The snapshot reads the same asset rather than looking for a file of that name.
    bg->bgColor = QColor(Qt::red);
    // The sample near the left edge shows the background colour; it would still be kMarker if the
    // snapshot had painted nothing.
    EXPECT_EQ(paint(*bg, {100, 50}, true).pixel(2, 25), kRed);
}

TEST(FPagePathBitmapDrawableTest, UnloadDuringTheLoadKeepsNoPictureAndPostsNothing) {
    QTemporaryDir dir;
    const QString path = writePicture(dir, {10, 10}, Qt::green);
    CollectingPainter rig;
    auto bg = std::make_shared<FPagePathBitmapDrawable>();
    bg->setWhiteboardDrawable(&rig.painter);
    bg->loadBitmap(path);
    bg->unload();
    // The condition cannot become true, so this waits out its whole limit and gives the abandoned
    // load time to finish before the checks that nothing arrived.
    testsupport::waitUntil([] { return false; }, 50);
    EXPECT_FALSE(bg->image.has_value());
    EXPECT_EQ(rig.posted(KIVDrawerMessageType::bg_changed), 0);
    // A later reload brings it back (without painter now: nothing to tell).
    bg->reload();
    ASSERT_TRUE(testsupport::waitUntil([&] { return bg->image.has_value(); }));
    EXPECT_EQ(rig.posted(KIVDrawerMessageType::bg_changed), 0);
}

TEST(FPagePathBitmapDrawableTest, ALoadFinishingAfterTheBackgroundIsGoneIsDropped) {
    QTemporaryDir dir;
    const QString path = writePicture(dir, {10, 10}, Qt::green);
    testsupport::LogCapture logs;
    {
        // The block drops the test's only reference while the load may still be running.
        auto bg = std::make_shared<FPagePathBitmapDrawable>();
        bg->loadBitmap(path);
    }
    testsupport::waitUntil([] { return false; }, 50);  // the pending load must not touch freed memory
    auto missing = std::make_shared<FPagePathBitmapDrawable>();
    missing->loadBitmap(dir.filePath(QStringLiteral("none.png")));
    // A failed load leaves the image unset, so the log line is the sign that it has ended.
    ASSERT_TRUE(testsupport::waitUntil([&] { return logs.contains("加载 file 失败"); }));
    EXPECT_TRUE(logs.contains("bitmap 为空，加载失败: "));
    EXPECT_FALSE(missing->image.has_value());
    // With no path the snapshot has nothing to read and reports that in the log.
    missing->localPath.clear();
    paint(*missing, {10, 10}, true);
    EXPECT_TRUE(logs.contains("FPagePathBitmapDrawable snapShot: 要加载的背景图本地路径为空"));
}
