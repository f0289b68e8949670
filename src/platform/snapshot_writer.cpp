#include "platform/snapshot_writer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QPainter>
#include <QSaveFile>
#include <QThreadPool>
#include <QWaitCondition>
#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

#include "platform/png_writer.h"

namespace {

const QString kClosed = QStringLiteral("the board closed before the picture was written");

// One thread, so the writes keep their order. It lives as long as the process: a write that the
// way out gave up on must not hold the process's end.
QThreadPool& writePool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

SnapshotWriter::Outcome writeFile(QImage picture, const QString& path, const SnapshotWriter::Under& under,
                                  const std::function<bool()>& givenUp) {
    using Outcome = SnapshotWriter::Outcome;
    if (under) {
        Outcome failed;
        const QImage ground = under(failed);
        if (ground.isNull()) return failed.written() ? Outcome::failed(QStringLiteral("no picture to draw under it")) : failed;
        // The graphics were painted over nothing; over the picture they give what painting them
        // onto it gives.
        QImage whole(picture.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        QPainter canvas(&whole);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.drawImage(QRectF(whole.rect()), ground);
        canvas.drawImage(QPointF(0, 0), picture);
        canvas.end();
        picture = std::move(whole);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome::failed(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
    const bool encoded = PngWriter::write(picture, file);
    picture = QImage();
    if (!encoded) {
        file.cancelWriting();
        return Outcome::failed(QStringLiteral("PNG encoding of ") + path);
    }
    if (givenUp && givenUp()) {
        file.cancelWriting();
        return Outcome::failed(kClosed);
    }
    if (!file.commit())
        return Outcome::failed(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
    return {};
}

}  // namespace

SnapshotWriter::Outcome SnapshotWriter::Outcome::failed(const QString& why, const QString& logLine) {
    return {why, logLine.isEmpty() ? QStringLiteral("---f snapshot failed: ") + why : logLine};
}

struct SnapshotWriter::Write {
    Done done;
    // Set on the worker when the write ended, or by finish when it gave the write up.
    std::optional<Outcome> outcome;
    bool givenUp = false;
};

struct SnapshotWriter::Shared {
    QMutex mutex;
    QWaitCondition ended;
    // In the order asked for; only the thread the writer belongs to adds and takes them.
    std::deque<std::shared_ptr<Write>> writes;
    // None once the writer is gone: nothing is delivered to it then.
    SnapshotWriter* owner = nullptr;
};

SnapshotWriter::SnapshotWriter(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

SnapshotWriter::~SnapshotWriter() {
    QMutexLocker lock(&shared_->mutex);
    shared_->owner = nullptr;
    for (const auto& w : shared_->writes) w->givenUp = true;
    shared_->writes.clear();
}

void SnapshotWriter::write(QImage picture, const QString& path, Under under, Done done) {
    auto w = std::make_shared<Write>();
    w->done = std::move(done);
    if (!QCoreApplication::instance()) {
        // No event loop to come back on.
        w->outcome = writeFile(std::move(picture), path, under, {});
        if (w->done) w->done(*w->outcome);
        return;
    }
    {
        QMutexLocker lock(&shared_->mutex);
        shared_->writes.push_back(w);
    }
    writePool().start([shared = shared_, w, picture = std::move(picture), path, under = std::move(under)]() mutable {
        const auto givenUp = [&] {
            QMutexLocker lock(&shared->mutex);
            return w->givenUp;
        };
        if (givenUp()) return;
        Outcome outcome = writeFile(std::move(picture), path, under, givenUp);
        QMutexLocker lock(&shared->mutex);
        if (w->givenUp) return;
        w->outcome = std::move(outcome);
        shared->ended.wakeAll();
        // Under the lock: the writer cannot go between the look and the post, and what is posted
        // to it is dropped with it.
        if (SnapshotWriter* owner = shared->owner)
            QMetaObject::invokeMethod(owner, [owner] { owner->deliver(); }, Qt::QueuedConnection);
    });
}

int SnapshotWriter::pending() const {
    QMutexLocker lock(&shared_->mutex);
    return static_cast<int>(shared_->writes.size());
}

void SnapshotWriter::deliver() {
    for (;;) {
        std::shared_ptr<Write> w;
        {
            QMutexLocker lock(&shared_->mutex);
            if (shared_->writes.empty() || !shared_->writes.front()->outcome) return;
            w = shared_->writes.front();
            shared_->writes.pop_front();
        }
        if (w->done) w->done(*w->outcome);
    }
}

void SnapshotWriter::finish(int waitMs) {
    {
        QMutexLocker lock(&shared_->mutex);
        const QDeadlineTimer deadline(std::max(0, waitMs));
        const auto allEnded = [&] {
            return std::all_of(shared_->writes.begin(), shared_->writes.end(),
                               [](const std::shared_ptr<Write>& w) { return w->outcome.has_value(); });
        };
        while (!allEnded() && !deadline.hasExpired()) shared_->ended.wait(&shared_->mutex, deadline);
        for (const auto& w : shared_->writes) {
            if (w->outcome) continue;
            w->givenUp = true;
            w->outcome = Outcome::failed(kClosed);
        }
    }
    deliver();
}
