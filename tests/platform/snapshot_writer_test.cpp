// Snapshots written beside the GUI thread: in the order asked for, answered on the thread that
// asked, and given up at the way out without writing anything afterwards.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

#include "platform/snapshot_writer.h"
#include "support/test_support.h"

namespace {

using Outcome = SnapshotWriter::Outcome;

QImage filled(QColor colour) {
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

}  // namespace

TEST(SnapshotWriterTest, WritesInTheOrderAskedOverTheirGroundAndAnswersOnTheAskingThread) {
    QTemporaryDir dir;
    const QString shot = dir.filePath("shot.png"), refused = dir.filePath("refused.png");
    std::vector<Outcome> outcomes;
    bool onAskingThread = true;
    const auto record = [&](const Outcome& o) {
        onAskingThread = onAskingThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        outcomes.push_back(o);
    };
    SnapshotWriter writer;
    writer.write(filled(Qt::red), shot, {}, record);
    // The later write to the same path is what the file holds: a red corner over a stretched green.
    QImage corner = filled(Qt::transparent);
    corner.setPixel(0, 0, qRgb(255, 0, 0));
    writer.write(corner, shot, [](Outcome&) { return filled(Qt::green).scaled(1, 1); }, record);
    writer.write(filled(Qt::red), dir.filePath("missing/shot.png"), {}, record);
    writer.write(filled(Qt::red), refused,
                 [](Outcome& failed) {
                     failed = Outcome::failed("no ground", "---f no ground");
                     return QImage();
                 },
                 record);
    EXPECT_EQ(writer.pending(), 4);
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcomes.size() == 4; }));
    EXPECT_EQ(writer.pending(), 0);
    EXPECT_TRUE(onAskingThread);
    EXPECT_TRUE(outcomes[0].written());
    EXPECT_TRUE(outcomes[1].written());
    EXPECT_TRUE(outcomes[2].why.startsWith("cannot write " + dir.filePath("missing/shot.png"))) << outcomes[2].why.toStdString();
    EXPECT_EQ(outcomes[2].logLine, "---f snapshot failed: " + outcomes[2].why);
    EXPECT_EQ(outcomes[3].why, "no ground");
    EXPECT_EQ(outcomes[3].logLine, "---f no ground");
    const QImage png(shot);
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(png.pixel(3, 3), qRgb(0, 255, 0));
    EXPECT_FALSE(QFile::exists(refused));
}

TEST(SnapshotWriterTest, TheWayOutGivesUpAWriteStillUnderWayWhichThenWritesNothing) {
    QTemporaryDir dir;
    const QString late = dir.filePath("late.png"), next = dir.filePath("next.png");
    QSemaphore go;
    std::vector<Outcome> outcomes;
    {
        SnapshotWriter writer;
        // Held on the write thread until after the way out.
        writer.write(filled(Qt::red), late,
                     [&go](Outcome&) {
                         go.acquire();
                         return filled(Qt::blue);
                     },
                     [&](const Outcome& o) { outcomes.push_back(o); });
        writer.finish(0);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].why, "the board closed before the picture was written");
        EXPECT_EQ(writer.pending(), 0);
    }
    go.release();
    // Writes run one at a time: once the next one is written, the one given up has ended.
    SnapshotWriter writer;
    bool written = false;
    writer.write(filled(Qt::red), next, {}, [&](const Outcome& o) { written = o.written(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return written; }));
    EXPECT_FALSE(QFile::exists(late));
    EXPECT_EQ(outcomes.size(), 1u);
}
