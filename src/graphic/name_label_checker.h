#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "graphic/f_graphic.h"

class FPage;

// One per graphic manager: while the page has name labels it checks them about every 20 ms and
// removes labels that were painted and not refreshed for more than 3000 ms.
class NameLabelChecker {
public:
    static constexpr qint64 kExpiryMs = 3000;
    static constexpr int kTimerMs = 10;
    static constexpr int kPauseMs = 10;

    // `labels` is the manager's own nameLabels list (the manager owns the checker).
    NameLabelChecker(std::weak_ptr<FPage> page, const QList<FGraphicPtr>* labels);
    ~NameLabelChecker();
    NameLabelChecker(const NameLabelChecker&) = delete;
    NameLabelChecker& operator=(const NameLabelChecker&) = delete;

    bool isRunning = false;
    std::unique_ptr<QTimer> timer;
    std::weak_ptr<FPage> page;
    QStringList handledGids;
    const QList<FGraphicPtr>* labels;

    // Starts the loop unless running.
    void startIfNecessary();
    // Stops the loop when running and no label is left.
    void stopImmediately();
    void release();
    // One pass of the loop: hides every expired label and ends a local delete of it, then pauses
    // before the next pass.
    void _run();

private:
    // The pending timer runs `fn` after `ms`; a previous one is cancelled.
    void arm(int ms, void (NameLabelChecker::*fn)());
    void expire(const FGraphicPtr& label);
    void afterPause();
};
