#include "page/f_page_manager.h"

#include <algorithm>

FPageManager::FPageManager(int pageWidth_, int pageHeight_) : pageHeight(pageHeight_), pageWidth(pageWidth_) {}

void FPageManager::addPage(const FPagePtr& page) { pages.push_back(page); }

void FPageManager::addPageAt(const FPagePtr& page, int index) {
    const int at = std::clamp(index, 0, static_cast<int>(pages.size()));
    pages.insert(pages.begin() + at, page);
}

bool FPageManager::selectPage(int index) {
    if (index < 0 || index >= static_cast<int>(pages.size()) || index == currentPageIndex) {
        return false;
    }
    currentPageIndex = index;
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
