#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Writes pictures painted on the GUI thread as PNG files beside it: encoding, writing and the
// file's sync to disk take tens to hundreds of milliseconds for a canvas, which the window must not
// wait for. The writes run one at a time on a thread of their own, in the order they were asked
// for (two writes to one path end with the later picture), and each one's `done` is called in that
// order too, on the thread the writer belongs to (the GUI thread), from its event loop.
class SnapshotWriter : public QObject {
public:
    // How a write ended: written (`why` empty), or why nothing was written and the log line that
    // says so.
    struct Outcome {
        QString why;
        QString logLine;
        [[nodiscard]] bool written() const { return why.isEmpty(); }
        [[nodiscard]] static Outcome failed(const QString& why, const QString& logLine = {});
    };
    // Makes, beside the GUI thread, the picture drawn stretched over the whole file under the
    // painted one (decoding it there); a null picture, with `failed` filled in, when there is none
    // to be had, and then nothing is written.
    using Under = std::function<QImage(Outcome& failed)>;
    using Done = std::function<void(const Outcome&)>;

    // What the way out waits for the writes still under way, at most.
    static constexpr int kWayOutWaitMs = 1000;

    explicit SnapshotWriter(QObject* parent = nullptr);
    // Gives up the writes still under way without calling their `done`: an owner whose `done`
    // answers somebody calls finish first.
    ~SnapshotWriter() override;
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // Writes `picture` (over what `under` makes, when given) to `path`, created or replaced whole:
    // a temporary file beside it is renamed over it, so a reader never sees half a PNG.
    void write(QImage picture, const QString& path, Under under, Done done);
    // Writes asked for whose `done` has not been called yet.
    [[nodiscard]] int pending() const;
    // For the way out: waits up to `waitMs` for the writes under way and calls their `done`; each
    // one still unfinished then is given up (it writes nothing more; one whose file is being renamed
    // into place that moment may still land, as the process ends) and its `done` told that the
    // board closed before the picture was written.
    void finish(int waitMs);

private:
    struct Shared;
    struct Write;
    void deliver();

    std::shared_ptr<Shared> shared_;
};
