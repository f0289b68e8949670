#pragma once

#include <memory>
#include <vector>

#include "action/f_action_listener.h"
#include "page/f_page.h"

class FAction;
class FOnPageListener;

// The board's pages in board order, with the selected index. It is the delegate of every page's
// history (set `page->actionManager->delegate` to the shared manager when taking a page) and passes
// what the histories report on to its page listeners.
class FPageManager : public FActionListener, public std::enable_shared_from_this<FPageManager> {
public:
    FPageManager(int pageWidth, int pageHeight);

    int currentPageIndex = -1;
    int pageHeight;
    int pageWidth;
    std::vector<FPagePtr> pages;
    // Told in list order; not owned (the owner of the manager appends itself and outlives it).
    std::vector<FOnPageListener*> pageListeners;

    void addPage(const FPagePtr& page);
    // At the index clamped to 0 .. page count.
    void addPageAt(const FPagePtr& page, int index);
    // False, changing nothing, for an index outside the list or equal to the current one.
    bool selectPage(int index);
    [[nodiscard]] FPagePtr getActivePage() const;
    // The first page with that id.
    [[nodiscard]] FPagePtr getPageById(const QString& id) const;
    // Removes the first occurrence.
    void removeListener(FOnPageListener* listener);
    [[nodiscard]] bool holdsPage(const FPagePtr& page) const;

    // FActionListener: forwarded to every page listener, in order.
    void onUndoActionChanged(const FPagePtr& page, bool enabled) override;
    void onRedoActionChanged(const FPagePtr& page, bool enabled) override;
    void onClearStatusChanged(const FPagePtr& page, bool canClear) override;
    void onSendAction2Remote(const FPagePtr& page, const std::shared_ptr<FAction>& action,
                             qint64 timestamp) override;
};
