#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphic/f_graphic.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_type.h"
#include "page/f_page.h"
#include "support/fake_screen.h"

namespace {

FGraphicListRef listOf(int n) { return std::make_shared<const QList<std::shared_ptr<FGraphic>>>(n, nullptr); }

// The positional form hands each argument to its own field of the request: two lists, two flags
// and a graphic and a page of the same kinds would go unnoticed if swapped.
TEST(RepaintTaskSinkTest, PositionalArgumentsLandInTheirNamedFields) {
    struct Row {
        bool isRemote;
        bool isDelete;
    };
    const auto live = FGraphicAppGenerator::generateGraphic(FGraphicType::typeCircle);
    ASSERT_TRUE(live);
    const auto page = FPage::create();
    for (const Row row : {Row{true, false}, Row{false, true}}) {
        testsupport::FakeScreen sink;  // records every request
        const auto overlay = listOf(1);
        const auto graphics = listOf(2);
        sink.setupRectList({DirtyRect(1, 2, 3, 4)}, FDrawerType::undo, live, QPainter::CompositionMode_Xor,
                           row.isRemote, overlay, graphics, page, row.isDelete);
        ASSERT_EQ(sink.tasks.size(), 1u);
        const RedrawTask& t = sink.tasks.front();
        ASSERT_EQ(t.dirtyRects.size(), 1u);
        EXPECT_EQ(t.dirtyRects.front(), DirtyRect(1, 2, 3, 4));
        EXPECT_EQ(t.drawerType, FDrawerType::undo);
        EXPECT_EQ(t.liveGraphic, live);
        EXPECT_EQ(t.paint, QPainter::CompositionMode_Xor);
        EXPECT_EQ(t.isRemote, row.isRemote);
        EXPECT_EQ(t.overlayGraphics, overlay);
        EXPECT_EQ(t.graphics, graphics);
        EXPECT_EQ(t.page, page);
        EXPECT_EQ(t.isDelete, row.isDelete);
    }
    // The delete flag defaults to false; a request built by name has empty lists, not none.
    testsupport::FakeScreen sink;  // records every request
    sink.setupRectList({}, FDrawerType::doing, live, QPainter::CompositionMode_Source, false, listOf(0),
                       listOf(0), nullptr);
    EXPECT_FALSE(sink.tasks.front().isDelete);
    const RedrawTask named{.drawerType = FDrawerType::end};
    ASSERT_TRUE(named.graphics && named.overlayGraphics);
    EXPECT_TRUE(named.graphics->isEmpty());
    EXPECT_TRUE(named.overlayGraphics->isEmpty());
}

}  // namespace
