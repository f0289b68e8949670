#include <gtest/gtest.h>

#include <QStringList>
#include <limits>

#include "graphic/f_graphic_manager.h"
#include "graphic/graphic_spatial_index.h"
#include "painter_test_support.h"

using namespace paintertest;

namespace {

QStringList ids(const std::vector<FGraphic*>& found) {
    QStringList out;
    for (const FGraphic* g : found) out << g->gid;
    return out;
}

// Queries give the graphics that meet the rectangle, back to front, including after a move that
// was re-filed, a removal and a change of drawing order; a bound that cannot be placed is always a
// candidate.
TEST(SpatialIndexTest, QueriesFollowMovesRemovalsAndDrawingOrder) {
    auto manager = std::make_shared<FGraphicManager>(std::weak_ptr<FPage>());
    auto a = box(QRectF(10, 10, 20, 20), Qt::red);
    auto b = box(QRectF(300, 10, 20, 20), Qt::red);
    auto c = box(QRectF(15, 15, 400, 300), Qt::red);  // spans many cells
    a->gid = "a";
    b->gid = "b";
    c->gid = "c";
    for (const auto& g : {a, b, c}) manager->addGraphic(g);
    auto& index = manager->spatialIndex;

    const struct {
        DirtyRect rect;
        QStringList expected;
    } cases[] = {
        {DirtyRect(0, 0, 12, 12), {"a"}},
        {DirtyRect(0, 0, 40, 40), {"a", "c"}},
        {DirtyRect(290, 0, 330, 20), {"b", "c"}},
        {DirtyRect(500, 500, 600, 600), {}},
        {DirtyRect(-1e12, -1e12, 1e12, 1e12), {"a", "b", "c"}},
    };
    for (const auto& q : cases) {
        EXPECT_EQ(ids(index.query(q.rect)), q.expected) << q.rect.left << "," << q.rect.top;
    }

    a->rect = QRectF(600, 600, 10, 10);
    EXPECT_EQ(ids(index.query(DirtyRect(595, 595, 620, 620))), QStringList{}) << "not re-filed yet";
    index.update(a);
    EXPECT_EQ(ids(index.query(DirtyRect(595, 595, 620, 620))), QStringList{"a"});
    EXPECT_EQ(ids(index.query(DirtyRect(0, 0, 12, 12))), QStringList{});

    manager->bringToFront({b});
    manager->sendToBack({c});
    EXPECT_EQ(ids(index.query(DirtyRect(0, 0, 1000, 1000))), (QStringList{"c", "a", "b"}));

    manager->removeGraphic(c);
    EXPECT_EQ(ids(index.query(DirtyRect(0, 0, 1000, 1000))), (QStringList{"a", "b"}));

    // Added again under another id, a graphic keeps its place in the drawing list, and so in the
    // index: a partial repaint paints it where a full redraw does.
    a->gid = "a2";
    manager->addGraphic(a);
    EXPECT_EQ(ids(index.query(DirtyRect(0, 0, 1000, 1000))), (QStringList{"a2", "b"}));
    EXPECT_EQ(manager->drawingList.front(), a);

    auto lost = box(QRectF(0, 0, std::numeric_limits<double>::quiet_NaN(), 1), Qt::red);
    lost->gid = "lost";
    manager->addGraphic(lost);
    EXPECT_EQ(ids(index.query(DirtyRect(900, 900, 901, 901))), QStringList{"lost"});

    // Labels and graphics in progress are painted apart and never filed.
    auto label = box(QRectF(0, 0, 5, 5), Qt::blue);
    label->gid = "label";
    label->kind = FGraphic::kindNameLabel;
    manager->addGraphic(label);
    EXPECT_EQ(index.size(), 3u);
}

}  // namespace
