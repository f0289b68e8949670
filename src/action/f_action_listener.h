#pragma once

#include <QtGlobal>
#include <memory>

class FAction;
class FPage;

// What a page's history reports: implemented by the page manager.
class FActionListener {
public:
    virtual ~FActionListener() = default;

    virtual void onUndoActionChanged(const std::shared_ptr<FPage>& page, bool enabled) = 0;
    virtual void onRedoActionChanged(const std::shared_ptr<FPage>& page, bool enabled) = 0;
    virtual void onClearStatusChanged(const std::shared_ptr<FPage>& page, bool canClear) = 0;
    // An ended action for the peers, with the time (ms since the epoch) taken when it was handed over.
    virtual void onSendAction2Remote(const std::shared_ptr<FPage>& page,
                                     const std::shared_ptr<FAction>& action, qint64 timestamp) = 0;
};
