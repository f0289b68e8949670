#pragma once

#include <vector>

#include "page/f_page.h"

// The board's pages in board order, with the selected index.
class FPageManager {
public:
    FPageManager(int pageWidth, int pageHeight);

    int currentPageIndex = -1;
    int pageHeight;
    int pageWidth;
    std::vector<FPagePtr> pages;

    void addPage(const FPagePtr& page);
    // At the index clamped to 0 .. page count.
    void addPageAt(const FPagePtr& page, int index);
    // False, changing nothing, for an index outside the list or equal to the current one.
    bool selectPage(int index);
    [[nodiscard]] FPagePtr getActivePage() const;
    // The first page with that id.
    [[nodiscard]] FPagePtr getPageById(const QString& id) const;
};
