#include "page/f_page_manager.h"

#include <algorithm>

#include "page/interface/f_on_page_listener.h"
#include "platform/wb_log.h"

FPageManager::FPageManager(int pageWidth_, int pageHeight_)
    : pageHeight(pageHeight_), pageWidth(pageWidth_) {}

void FPageManager::addPage(const FPagePtr& page) { pages.push_back(page); }

void FPageManager::addPageAt(const FPagePtr& page, int index) {
    const int at = std::clamp(index, 0, static_cast<int>(pages.size()));
    pages.insert(pages.begin() + at, page);
}

bool FPageManager::selectPage(int index) {
    if (index < 0 || index >= static_cast<int>(pages.size()) || index == currentPageIndex) {
        return false;
    }
    const FPagePtr oldPage = getActivePage();
    currentPageIndex = index;
    const FPagePtr newPage = pages[static_cast<size_t>(index)];
    // A copy: a listener may change the list while it is told.
    const auto listeners = pageListeners;
    for (auto* listener : listeners) {
        listener->onPageSelected(oldPage, newPage);
    }
    return true;
}

FPagePtr FPageManager::getActivePage() const {
    if (currentPageIndex < 0 || currentPageIndex >= static_cast<int>(pages.size())) {
        return nullptr;
    }
    return pages[static_cast<size_t>(currentPageIndex)];
}

FPagePtr FPageManager::getPageById(const QString& id) const {
    for (const auto& p : pages) {
        if (p->id == id) {
            return p;
        }
    }
    return nullptr;
}

void FPageManager::removeListener(FOnPageListener* listener) {
    const auto it = std::find(pageListeners.begin(), pageListeners.end(), listener);
    if (it != pageListeners.end()) {
        pageListeners.erase(it);
    }
}

bool FPageManager::holdsPage(const FPagePtr& page) const {
    return page && std::find(pages.begin(), pages.end(), page) != pages.end();
}

void FPageManager::onUndoActionChanged(const FPagePtr& page, bool enabled) {
    const auto listeners = pageListeners;
    for (auto* listener : listeners) {
        listener->onPageUndoEnable(page, enabled);
    }
}

void FPageManager::onRedoActionChanged(const FPagePtr& page, bool enabled) {
    const auto listeners = pageListeners;
    for (auto* listener : listeners) {
        listener->onPageRedoEnable(page, enabled);
    }
}

void FPageManager::onClearStatusChanged(const FPagePtr& page, bool canClear) {
    const auto listeners = pageListeners;
    for (auto* listener : listeners) {
        listener->onPageClearEnable(page, canClear);
    }
}

void FPageManager::onSendAction2Remote(const FPagePtr& page, const std::shared_ptr<FAction>& action,
                                       qint64 timestamp) {
    // Sent for a page of this board even when another page was selected meanwhile: the action was
    // posted while its page was on screen, and a page switch must not lose it. Pages of a manager
    // that was given up (released) are no longer held, so their actions stay local.
    if (!holdsPage(page)) {
        WbLog::log(QStringLiteral("---f onSendAction2Remote: page not on this board, not sent"));
        return;
    }
    const auto listeners = pageListeners;
    for (auto* listener : listeners) {
        listener->sendActionDataAsync(page, action, timestamp);
    }
}
