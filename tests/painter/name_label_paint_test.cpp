#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <vector>

#include "model/f_global_data_manager.h"
#include "painter/f_action_drawer/f_action_normal_drawer.h"
#include "painter_test_support.h"

using namespace paintertest;

namespace {

// A name label has one place in the z order, over everything, and every kind of frame paints it
// exactly once: a frame of each step, and a repaint with no task after it, show the label as a full
// redraw does, including over a graphic drawn after the label was made.
TEST(NameLabelPaintTest, EveryFramePaintsTheLabelOnceOverEverything) {
    GlobalDataManager::resetForTest();
    {
        PainterRig rig;
        auto below = box(QRectF(10, 10, 40, 40), Qt::red);
        rig.add(below);
        auto label = box(QRectF(20, 20, 40, 12), QColor(0, 0, 255, 128));
        label->kind = FGraphic::kindNameLabel;
        rig.add(label);
        auto after = box(QRectF(40, 15, 30, 30), Qt::green);  // drawn after the label was made
        rig.add(after);
        auto stroke = box(QRectF(100, 50, 20, 20), Qt::black, FGraphicType::typeTrace);
        const QImage full = rig.fullRedraw();
        const std::vector<QPoint> probes = {QPoint(25, 25), QPoint(45, 25), QPoint(65, 25), QPoint(45, 40)};
        ASSERT_NE(full.pixel(45, 25), full.pixel(45, 40)) << "the label shows over the later graphic";

        const auto drawing = FActionNormalDrawer::drawingListOf(rig.page);
        const auto labels = FActionNormalDrawer::nameLabelsOf(rig.page);
        const struct {
            const char* name;
            FDrawerType step;
            FGraphicPtr live;
            FGraphicListRef graphics;
            FGraphicListRef overlay;
        } cases[] = {
            {"addName", FDrawerType::addName, nullptr, FRedrawModel::emptyList(), labels},
            {"trace end", FDrawerType::end, stroke, FRedrawModel::emptyList(), labels},
            {"trace doing", FDrawerType::doing, stroke, FRedrawModel::emptyList(), labels},
            {"modify", FDrawerType::modify, nullptr, drawing, labels},
            {"undo", FDrawerType::undo, nullptr, drawing, FRedrawModel::emptyList()},
            {"plain start", FDrawerType::start, nullptr, FRedrawModel::emptyList(), FRedrawModel::emptyList()},
        };
        for (const auto& c : cases) {
            rig.fullRedraw();
            rig.screen.setupRectList({}, c.step, c.live, QPainter::CompositionMode_Source, false, c.overlay,
                                     c.graphics, rig.page, false);
            const QImage stepFrame = rig.frame();
            const QImage plain = rig.frame();
            for (const QPoint& p : probes) {
                EXPECT_EQ(stepFrame.pixel(p), full.pixel(p)) << c.name << " at " << p.x() << "," << p.y();
                EXPECT_EQ(plain.pixel(p), full.pixel(p))
                    << c.name << ", then a repaint, at " << p.x() << "," << p.y();
            }
        }
    }
    GlobalDataManager::resetForTest();
}

}  // namespace
