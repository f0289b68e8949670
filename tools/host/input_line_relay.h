#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// Reads lines on a thread of its own (standard input blocks) and hands each one to `onLine` on the
// target's thread, then calls `onEnd` once the input ends. After `detach` (or the destruction of
// this object) nothing more is posted: the thread may stay blocked in a read until the process
// ends, but it never reaches a target that is gone.
class InputLineRelay {
public:
    // Fills `line` and returns true, or returns false at the end of the input.
    using ReadLine = std::function<bool(std::string& line)>;

    InputLineRelay(QObject* target, std::function<void(const QString&)> onLine, std::function<void()> onEnd);
    ~InputLineRelay();
    InputLineRelay(const InputLineRelay&) = delete;
    InputLineRelay& operator=(const InputLineRelay&) = delete;

    // Starts the reading thread (once).
    void start(ReadLine readLine);
    // Stops every delivery; call before the target goes.
    void detach();

private:
    struct Shared {
        std::mutex mutex;
        QObject* target = nullptr;  // guarded by mutex; none once detached
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::function<void(const QString&)> onLine_;
    std::function<void()> onEnd_;
    bool started_ = false;
};
