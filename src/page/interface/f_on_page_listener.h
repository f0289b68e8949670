#pragma once

#include <QtGlobal>
#include <memory>

class FAction;
class FPage;

// What the page manager tells its listeners (the screen state): selection changes, the local
// user's availability of undo, redo and clear on a page, and actions to send to the peers.
class FOnPageListener {
public:
    virtual ~FOnPageListener() = default;

    // `oldPage` is none when no page was selected before.
    virtual void onPageSelected(const std::shared_ptr<FPage>& oldPage,
                                const std::shared_ptr<FPage>& newPage) = 0;
    virtual void onPageUndoEnable(const std::shared_ptr<FPage>& page, bool enabled) = 0;
    virtual void onPageRedoEnable(const std::shared_ptr<FPage>& page, bool enabled) = 0;
    virtual void onPageClearEnable(const std::shared_ptr<FPage>& page, bool enabled) = 0;
    // Sends an ended action of `page` to the peers (the screen's remote session).
    virtual void sendActionDataAsync(const std::shared_ptr<FPage>& page,
                                     const std::shared_ptr<FAction>& action, qint64 timestampMs) = 0;
};
