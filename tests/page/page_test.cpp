#include "page/f_page.h"

#include <gtest/gtest.h>

#include "graphic/f_graphic_manager.h"
#include "page/f_page_manager.h"

namespace {

TEST(FPage, NewPageDefaults) {
    const auto page = FPage::create();
    ASSERT_TRUE(page->graphicManager);
    EXPECT_EQ(page->graphicManager->page.lock(), page);
    EXPECT_FALSE(page->isLoaded);
    EXPECT_EQ(page->painter, nullptr);
    EXPECT_EQ(page->bmmem, 124416000);
    EXPECT_EQ(page->bcmem, 0);
    page->unload();  // not loaded: nothing
    page->reload();
    EXPECT_TRUE(page->isLoaded);
}

TEST(FPageManager, SelectionAndLookups) {
    FPageManager manager(1920, 1080);
    EXPECT_EQ(manager.getActivePage(), nullptr);
    auto a = FPage::create();
    auto b = FPage::create();
    auto c = FPage::create();
    a->id = "p_1";
    b->id = "p_1";
    c->id = "p_2";
    manager.addPage(a);
    EXPECT_TRUE(manager.selectPage(0));
    EXPECT_FALSE(manager.selectPage(0));
    EXPECT_FALSE(manager.selectPage(-1));
    EXPECT_FALSE(manager.selectPage(1));
    manager.addPageAt(b, 7);
    manager.addPageAt(c, -2);
    EXPECT_EQ(manager.pages.front(), c);
    EXPECT_EQ(manager.pages.back(), b);
    EXPECT_EQ(manager.getPageById("p_1"), a);
    EXPECT_EQ(manager.getActivePage(), c);  // the index stays while pages move
}

}  // namespace
