/*
 * Checks the popups shown for a selection (the toolbar, the colour panel and the colour wheel),
 * first as free-standing widgets and then as layers over a whole screen. The widget tests build
 * each one from its inputs, send it clicks or events and read back its state or the commands it
 * ran. The layer tests set the controller's states instead: each state shows, updates or hides the
 * view of its own layer. The toolbar's state is set first there, because the panel and the wheel
 * take its colour when their own state carries none.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QTest>
#include <QToolButton>

#include "model/f_global_data_manager.h"
#include "support/test_support.h"
#include "ui/selectedbar/_color_item.h"
#include "ui/selectedbar/color_select_view.h"
#include "ui/selectedbar/hue_value_picker.h"
#include "ui/selectedbar/selected_graphics_tool_bar.h"
#include "ui/selectedbar/toolbar_color_wheel.h"

namespace {

// Other widgets, labels among them, are QFrames as well, so the separators are told apart by their
// vertical line shape.
int dividers(const QWidget& w) {
    int n = 0;
    for (auto* f : w.findChildren<QFrame*>()) n += f->frameShape() == QFrame::VLine ? 1 : 0;
    return n;
}

}  // namespace

// Builds two toolbars from the same inputs. With several categories there are 4 buttons and 1
// divider; with one category the colour button brings a divider of its own, making 5 and 2.
TEST(SelectedGraphicsToolBar, ColourButtonOnlyForOneCategoryAndNoCommandDisablesItsButton) {
    int tops = 0;
    SelectedGraphicsToolBar::Inputs in;
    // The bottom command stays unset while the other three are given, and that is the case
    // tools[1] checks.
    in.onTopClick = [&] { ++tops; };
    in.onCopyClick = [] {};
    in.onDeleteClick = [] {};
    in.color = QColor(Qt::red);
    in.showColorButton = false;  // a rectangle and a line
    SelectedGraphicsToolBar mixed(in);
    const auto tools = mixed.findChildren<QToolButton*>();
    ASSERT_EQ(tools.size(), 4);
    EXPECT_EQ(dividers(mixed), 1);
    // QToolButton is itself a QAbstractButton, so an equal count of 4 shows that no button of
    // another class, such as the colour button, is present.
    EXPECT_EQ(mixed.findChildren<QAbstractButton*>().size(), 4);
    QStringList tips;
    for (auto* b : tools) tips << b->toolTip();
    // The tips also fix the order of the buttons, which the checks by index below rely on. The
    // extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(tips, (QStringList{"Top", "Bottom", "Copy", "Delete"}));
    EXPECT_TRUE(tools[0]->isEnabled());
    EXPECT_FALSE(tools[1]->isEnabled());  // no bottom command
    EXPECT_EQ(tools[0]->iconSize(), QSize(32, 32));
    EXPECT_FALSE(tools[0]->icon().isNull());
    tools[0]->click();
    EXPECT_EQ(tops, 1);

    in.showColorButton = true;  // two rectangles
    int colourClicks = 0;
    in.onColorClick = [&] { ++colourClicks; };
    SelectedGraphicsToolBar same(in);
    EXPECT_EQ(dividers(same), 2);
    const auto buttons = same.findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 5);
    EXPECT_EQ(buttons[0]->toolTip(), "Color");
    buttons[0]->click();
    EXPECT_EQ(colourClicks, 1);
}

TEST(ColorSelectView, PresetsAndTheRingedItem) {
    // Global data outlives a single test, so it is reset to keep the result independent of the
    // tests that ran before.
    GlobalDataManager::resetForTest();
    struct Case {
        std::optional<QColor> color;
        int ringed;
    } cases[] = {
        {QColor::fromRgba(0xFFE62222), 2},
        {QColor::fromRgba(0xFF6236FF), 8},
        {QColor::fromRgba(0xFF123456), 9},  // not a preset: the custom item
        {std::nullopt, 9},
    };
    for (const auto& c : cases) {
        ColorSelectView view({[](const QColor&) {}, [] {}, c.color, false});
        ASSERT_EQ(view.items().size(), 10u);
        EXPECT_EQ(view.width(), ColorSelectView::kWidth);
        for (int i = 0; i < 10; ++i) {
            // Comparing every item, not just the expected one, shows that exactly one of the ten
            // is ringed.
            EXPECT_EQ(view.items()[static_cast<size_t>(i)]->inputs().selected, i == c.ringed) << i;
        }
        EXPECT_TRUE(view.items()[9]->inputs().isCustom);
        EXPECT_TRUE(view.items()[0]->inputs().isFirst);
    }
}

// White comes first only on a dark, bounded board. An infinite board starts with black even when
// dark, as the last row shows.
TEST(ColorSelectView, FirstPresetFollowsTheBackground) {
    struct Case {
        bool dark, infinite;
        QRgb first;
    } cases[] = {{true, false, 0xFFFFFFFF}, {false, false, 0xFF000000}, {true, true, 0xFF000000}};
    for (const auto& c : cases) {
        EXPECT_EQ(ColorSelectView::presetColors(c.dark, c.infinite)[0].rgba(), c.first);
    }
    // The same red that the ringed-item test expects at index 2.
    EXPECT_EQ(ColorSelectView::presetColors(false, false)[2].rgba(), 0xFFE62222u);
}

TEST(ColorSelectView, TapsPreviewThePresetOrOpenTheWheel) {
    GlobalDataManager::resetForTest();
    std::vector<QRgb> picked;
    int wheels = 0;
    ColorSelectView view({[&](const QColor& c) { picked.push_back(c.rgba()); }, [&] { ++wheels; }, std::nullopt,
                          false});
    view.show();
    QTest::mouseClick(view.items()[5], Qt::LeftButton);
    QTest::mouseClick(view.items()[9], Qt::LeftButton);
    // One entry after two taps: the tap on item 9 opened the wheel and reported no colour.
    EXPECT_EQ(picked, (std::vector<QRgb>{0xFF00BF50}));
    EXPECT_EQ(wheels, 1);

    // Without commands nothing runs.
    ColorSelectView inert({{}, {}, std::nullopt, false});
    inert.show();
    // No expectation follows these taps. The check is that the test gets past them although there
    // is no command to call.
    QTest::mouseClick(inert.items()[0], Qt::LeftButton);
    QTest::mouseClick(inert.items()[9], Qt::LeftButton);
}

// The events are sent straight to the item, so the real cursor plays no part. The hovered flag
// changes at once, while the halo's opacity moves over time and has to be waited for in both
// directions.
TEST(ColorItem, HaloFadesInWhileHovered) {
    _ColorItem item({false, QColor(Qt::red), false, false, {}});
    EXPECT_FALSE(item.hovered());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&item, &enter);
    EXPECT_TRUE(item.hovered());
    ASSERT_TRUE(testsupport::waitUntil([&] { return item.haloOpacity() >= 1.0; }, 2000));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&item, &leave);
    EXPECT_FALSE(item.hovered());
    ASSERT_TRUE(testsupport::waitUntil([&] { return item.haloOpacity() <= 0.0; }, 2000));
}

// An input colour replaces the current one only when it differs from the previous input. Red after
// red leaves the picked green alone, and blue then takes over.
TEST(ToolbarColorWheel, StartsFromTheSelectionsColourOrWhite) {
    ToolbarColorWheel none({}, std::nullopt);
    EXPECT_EQ(none.currentColor(), QColor(Qt::white));
    ToolbarColorWheel red({}, QColor(Qt::red));
    EXPECT_EQ(red.currentColor(), QColor(Qt::red));
    red.setInputColor(QColor(Qt::red));
    red._notifyColorChange(QColor(Qt::green));
    red.setInputColor(QColor(Qt::red));  // unchanged input keeps the picked colour
    EXPECT_EQ(red.currentColor(), QColor(Qt::green));
    red.setInputColor(QColor(Qt::blue));
    EXPECT_EQ(red.currentColor(), QColor(Qt::blue));
}

// Previews are fewer than the mouse moves, yet the last colour must not be lost: the release has
// to be previewed even if it comes between two paced ones.
TEST(ToolbarColorWheel, ADragPreviewsAtAPaceAndEndsWithTheLastColour) {
    std::vector<QColor> previews;
    ToolbarColorWheel wheel([&](const QColor& c) { previews.push_back(c); }, QColor(Qt::red));
    wheel.show();
    HueValuePicker* picker = wheel.picker();
    const QRectF disc = picker->wheelRect();
    QTest::mousePress(picker, Qt::LeftButton, Qt::NoModifier, disc.center().toPoint());
    for (int i = 1; i <= 60; ++i) {
        // Each step goes one pixel right and wobbles 0 to 6 pixels down, so both the angle and the
        // distance from the centre keep changing.
        QTest::mouseMove(picker, (disc.center() + QPointF(i, i % 7)).toPoint());
    }
    // The last move ends 60 right and 4 down of the centre, so this point is reached by the
    // release alone.
    const QPoint last = (disc.center() + QPointF(65, 0)).toPoint();
    QTest::mouseRelease(picker, Qt::LeftButton, Qt::NoModifier, last);
    // Dereferencing relies on this point, 65 pixels from the centre, still lying on the wheel.
    const QColor expected = *picker->colorAtWheel(last);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !previews.empty() && previews.back() == expected; }, 2000));
    EXPECT_LT(previews.size(), 20u);  // 60 moves in well under a second
    EXPECT_EQ(wheel.currentColor(), expected);
}

#include "screen_test_support.h"
#include "ui/f_whiteboard_selected_graphic.h"
#include "ui/selectedbar/popup_layer.h"

TEST(PopupLayers, FollowTheControllersStates) {
    screentest::ScreenRig rig(QSize(800, 450));
    auto& s = rig.state();
    auto& c = *s.selectedGraphicController;
    // The keys reach the controller after the first frame.
    ASSERT_TRUE(testsupport::waitUntil([&] { return static_cast<bool>(c.toolbarKey); }));
    EXPECT_TRUE(c.toolbarKey() && c.colorPanelKey() && c.colorWheelKey());

    // Set before the toolbar is shown, so that it is built without the colour button and has 4
    // buttons instead of 5.
    c.allSameCategory.set(false);
    c.toolbarState.set({true, QPointF(120, 80), QColor::fromRgba(0xFFE62222)});
    // The cast gives null both when the layer has no view and when the view is of another class,
    // so the assertion after it covers both.
    auto* bar = qobject_cast<SelectedGraphicsToolBar*>(s.toolbarLayer->view());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->pos(), QPoint(120, 80));
    EXPECT_EQ(bar->parentWidget(), rig.window.get());
    EXPECT_EQ(bar->findChildren<QAbstractButton*>().size(), 4);

    // Set before the panel is shown, because the first preset depends on it: white here.
    s.isDarkMode = true;
    c.colorPanelState.set({true, QPointF(100, 150), std::nullopt});
    auto* panel = qobject_cast<ColorSelectView*>(s.colorPanelLayer->view());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->items()[0]->inputs().color->rgba(), 0xFFFFFFFFu);  // dark, bounded board
    EXPECT_TRUE(panel->items()[2]->inputs().selected);                   // the toolbar's colour

    c.colorWheelState.set({true, QPointF(300, 100), std::nullopt});
    auto* wheel = qobject_cast<ToolbarColorWheel*>(s.colorWheelLayer->view());
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->currentColor().rgba(), 0xFFE62222u);
    // Picks a colour differing from the toolbar's red. The next state only moves the wheel, so
    // blue surviving shows that the widget was neither rebuilt nor given the red again.
    wheel->_notifyColorChange(Qt::blue);
    c.colorWheelState.set({true, QPointF(310, 100), std::nullopt});
    EXPECT_EQ(s.colorWheelLayer->view(), wheel);  // placed anew, its colour kept
    EXPECT_EQ(wheel->pos(), QPoint(310, 100));
    EXPECT_EQ(wheel->currentColor(), QColor(Qt::blue));

    c.colorWheelState.set(ControlState::hidden());
    c.colorPanelState.set(ControlState::hidden());
    c.toolbarState.set(ControlState::hidden());
    EXPECT_FALSE(s.toolbarLayer->isShown());
    EXPECT_FALSE(s.colorPanelLayer->isShown());
    EXPECT_FALSE(s.colorWheelLayer->isShown());
}

TEST(PopupLayers, KeepTheirOrderWhenOneIsRebuilt) {
    screentest::ScreenRig rig(QSize(800, 450));
    auto& s = rig.state();
    auto& c = *s.selectedGraphicController;
    ASSERT_TRUE(testsupport::waitUntil([&] { return static_cast<bool>(c.toolbarKey); }));
    c.allSameCategory.set(true);
    // Overlapping, as the panel opens just below the toolbar and the wheel beside it.
    c.toolbarState.set({true, QPointF(100, 100), QColor::fromRgba(0xFFE62222)});
    c.colorPanelState.set({true, QPointF(110, 110), std::nullopt});
    c.colorWheelState.set({true, QPointF(120, 120), std::nullopt});
    // Children are listed from the bottom of the stack up.
    const auto stackOf = [&](QWidget* w) { return rig.window->children().indexOf(w); };
    // Fetches the views anew on each call, since a rebuild may have replaced a widget. A failed
    // ASSERT leaves only this lambda, so the later steps still run, and the label tells which step
    // failed.
    const auto expectOrder = [&](const char* after) {
        QWidget* bar = s.toolbarLayer->view();
        QWidget* panel = s.colorPanelLayer->view();
        QWidget* wheel = s.colorWheelLayer->view();
        ASSERT_TRUE(bar && panel && wheel) << after;
        EXPECT_LT(stackOf(bar), stackOf(panel)) << after;
        EXPECT_LT(stackOf(panel), stackOf(wheel)) << after;
        // Nothing else of the screen above them.
        EXPECT_EQ(stackOf(wheel), rig.window->children().size() - 1) << after;
        // Where the toolbar and the panel overlap (the wheel starts further down), the panel shows.
        QWidget* shown = rig.window->childAt(QPoint(112, 112));
        // childAt returns the innermost widget, which may be an item inside the panel, hence the
        // ancestor test. The point (112, 112) lies past the corners of the toolbar (100, 100) and
        // the panel (110, 110) but short of the wheel's (120, 120).
        EXPECT_TRUE(shown == panel || panel->isAncestorOf(shown)) << after;
    };
    expectOrder("all three shown");
    // A colour preview rebuilds the toolbar with the new colour, then the panel.
    c.toolbarState.set({true, QPointF(100, 100), QColor(Qt::blue)});
    expectOrder("the toolbar rebuilt");
    c.colorPanelState.set({true, QPointF(110, 110), std::nullopt});
    expectOrder("the panel rebuilt");
}
