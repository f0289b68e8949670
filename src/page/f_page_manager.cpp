#include "page/f_page_manager.h"

#include <algorithm>

#include "action/f_action_manager.h"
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
    if (index < 0 || index >= static_cast<int>(pages.size())) {
        return false;
    }
    const FPagePtr newPage = pages[static_cast<size_t>(index)];
    const FPagePtr told = selectedPage.lock();
    if (index == currentPageIndex && newPage == told) {
        return false;
    }
    // The page that was shown, even when it is no longer at the index (or no longer held): it must
    // leave the screen.
    const FPagePtr oldPage = told ? told : getActivePage();
    currentPageIndex = index;
    selectedPage = newPage;
    tellListeners([&](FOnPageListener* listener) { listener->onPageSelected(oldPage, newPage); });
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

template <typename Tell>
void FPageManager::tellListeners(Tell tell) {
    const auto listeners = pageListeners;
    for (auto* listener : listeners) {
        if (std::find(pageListeners.begin(), pageListeners.end(), listener) == pageListeners.end()) {
            continue;
        }
        tell(listener);
    }
}

FPagePtr FPageManager::generatePage() {
    if (static_cast<int>(pages.size()) >= kMaxPages) {
        WbLog::log(QStringLiteral("---f generatePage: already %1 pages, none made").arg(pages.size()));
        return nullptr;
    }
    FPagePtr page = pageGenerator.createPage();
    page->actionManager->delegate = weak_from_this();
    pages.push_back(page);
    return page;
}

void FPageManager::release() {
    // Every page, loaded or not, gives up the painter: a page shown without being reloaded (the
    // start-up page) would otherwise keep painting into the next manager's page.
    for (const auto& page : pages) {
        if (page) {
            page->unload();
        }
    }
    pages.clear();
}

void FPageManager::onUndoActionChanged(const FPagePtr& page, bool enabled) {
    tellListeners([&](FOnPageListener* listener) { listener->onPageUndoEnable(page, enabled); });
}

void FPageManager::onRedoActionChanged(const FPagePtr& page, bool enabled) {
    tellListeners([&](FOnPageListener* listener) { listener->onPageRedoEnable(page, enabled); });
}

void FPageManager::onClearStatusChanged(const FPagePtr& page, bool canClear) {
    tellListeners([&](FOnPageListener* listener) { listener->onPageClearEnable(page, canClear); });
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
    tellListeners([&](FOnPageListener* listener) { listener->sendActionDataAsync(page, action, timestamp); });
}
