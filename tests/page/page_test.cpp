/*
 * Exercises pages and their manager with no painter attached: load state, selection by index,
 * lookup by id, background swaps and the rescaling of graphics. Stub subclasses count the calls a
 * page makes on its background and graphics, so the tests assert on counters instead of pixels.
 * The canvas-size test alters the global data singleton, so it resets it before and after.
 */
#include <gtest/gtest.h>

#include "graphic/f_graphic_manager.h"
#include "page/f_page.h"
#include "page/f_page_manager.h"

namespace {

TEST(FPage, NewPageDefaults) {
    const auto page = FPage::create();
    ASSERT_TRUE(page->graphicManager);
    // The link back to the page is weak, and can be filled only once a shared pointer owns the
    // page, hence create().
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
    // Out-of-range positions are clamped: 7 appends b after a, then -2 puts c in front, giving c,
    // a, b.
    manager.addPageAt(b, 7);
    manager.addPageAt(c, -2);
    EXPECT_EQ(manager.pages.front(), c);
    EXPECT_EQ(manager.pages.back(), b);
    // Both a and b carry this id; the one earlier in the list wins.
    EXPECT_EQ(manager.getPageById("p_1"), a);
    EXPECT_EQ(manager.getActivePage(), c);  // the index stays while pages move
}

}  // namespace

#include "graphic/f_graphic.h"
#include "model/f_global_data_manager.h"
#include "platform/wb_matrix.h"

namespace {

class CountingBackground : public FPageBgDrawable {
public:
    int unloads = 0;
    int reloads = 0;
    void draw(QPainter&, const QSizeF&) override {}
    [[nodiscard]] int getType() const override { return 8; }
    void unload() override { ++unloads; }
    void reload() override { ++reloads; }
    void snapShot(QPainter&, const QSizeF&) override {}
    [[nodiscard]] QColor getBgColor() const override { return Qt::black; }
};

class Dot : public FGraphic {
public:
    int transformEnds = 0;
    [[nodiscard]] int getType() const override { return 9; }
    void onDraw(QPainter&) override {}
    [[nodiscard]] DirtyRect getBound() const override { return {}; }
    void transformEnd() override { ++transformEnds; }
};

TEST(FPage, BackgroundsAreUnloadedWhenReplacedAndFollowTheScreen) {
    auto page = FPage::create();
    auto first = std::make_shared<CountingBackground>();
    auto second = std::make_shared<CountingBackground>();
    page->setBackground(first);
    page->reload();
    EXPECT_EQ(first->reloads, 1);
    // Swapped while the page is loaded, so the outgoing background must be unloaded by the swap
    // itself.
    page->setBackground(second);
    EXPECT_EQ(first->unloads, 1);
    EXPECT_EQ(page->bgDrawable, second);
    page->unload();
    EXPECT_EQ(second->unloads, 1);
    EXPECT_FALSE(page->isLoaded);
}

TEST(FPage, GraphicsFollowACanvasSizeChange) {
    // The expected 80 depends on the drawer size in force before the change, so start from
    // defaults.
    GlobalDataManager::resetForTest();
    auto page = FPage::create();
    auto dot = std::make_shared<Dot>();
    dot->gid = "g";
    page->graphicManager->addGraphic(dot);
    dot->transform(WbMatrix::translation(160, 90));
    GlobalDataManager::instance().drawerWidth = 800;
    GlobalDataManager::instance().drawerHeight = 450;
    page->updateGraphicSizeAfterCanvasSizeChanged();
    // Element [3][0] is the x translation; it halves from 160 to 80 with the drawer width.
    EXPECT_DOUBLE_EQ((*dot->transformMatrix)[3][0], 80);
    EXPECT_EQ(dot->transformEnds, 1);
    GlobalDataManager::resetForTest();
}

}  // namespace
