#pragma once

#include <memory>
#include <vector>

#include "action/f_action_listener.h"
#include "page/f_page.h"
#include "page/f_page_generator.h"

class FAction;
class FOnPageListener;

// The board's pages in board order, with the selected index. It is the delegate of every page's
// history (set `page->actionManager->delegate` to the shared manager when taking a page) and passes
// what the histories report on to its page listeners.
class FPageManager : public FActionListener, public std::enable_shared_from_this<FPageManager> {
public:
    FPageManager(int pageWidth, int pageHeight);

    // generatePage refuses beyond this many pages. The remote loader holds records to it as well: a
    // status naming more is refused, a joined history's status makes only the first of them.
    static constexpr int kMaxPages = 100;

    int currentPageIndex = -1;
    FPageGenerator pageGenerator;
    int pageHeight;
    int pageWidth;
    std::vector<FPagePtr> pages;
    // Told in list order; not owned (the owner of the manager appends itself and outlives it).
    std::vector<FOnPageListener*> pageListeners;

    // A new page (delegate set to this manager) appended, not selected; none at kMaxPages pages.
    FPagePtr generatePage();
    // The caller sets the delegate of the page's history.
    void addPage(const FPagePtr& page);
    // At the index clamped to 0 .. page count.
    void addPageAt(const FPagePtr& page, int index);
    // False, changing nothing, for an index outside the list, or for the current index while the
    // page there is still the one the listeners were last told of. When pages were replaced,
    // removed or moved under the selected index, selecting it again tells the listeners of the
    // page now there, with the page that was shown as the old one.
    bool selectPage(int index);
    [[nodiscard]] FPagePtr getActivePage() const;
    // The first page with that id.
    [[nodiscard]] FPagePtr getPageById(const QString& id) const;
    // Removes the first occurrence.
    void removeListener(FOnPageListener* listener);
    [[nodiscard]] bool holdsPage(const FPagePtr& page) const;
    // Every page is unloaded (gives up the painter), then the list is emptied; index and listeners stay.
    void release();

    // FActionListener: forwarded to every page listener, in order.
    void onUndoActionChanged(const FPagePtr& page, bool enabled) override;
    void onRedoActionChanged(const FPagePtr& page, bool enabled) override;
    void onClearStatusChanged(const FPagePtr& page, bool canClear) override;
    void onSendAction2Remote(const FPagePtr& page, const std::shared_ptr<FAction>& action,
                             qint64 timestamp) override;

private:
    // The listeners to tell now: a copy, so a listener may change the list while it is told; one
    // removed meanwhile is skipped.
    template <typename Tell>
    void tellListeners(Tell tell);

    // The page the listeners were last told was selected.
    std::weak_ptr<FPage> selectedPage;
};
