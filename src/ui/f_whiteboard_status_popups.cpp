// The screen state's popup members: the three layers of a selection's floating toolbar, colour
// panel and colour wheel, each following its state in the selected-graphic controller.

#include <QPointer>
#include <QWidget>

#include "model/f_global_data_manager.h"
#include "platform/scheduler.h"
#include "ui/f_whiteboard_selected_graphic.h"
#include "ui/f_whiteboard_status_state.h"
#include "ui/selectedbar/color_select_view.h"
#include "ui/selectedbar/popup_layer.h"
#include "ui/selectedbar/selected_graphics_tool_bar.h"
#include "ui/selectedbar/toolbar_color_wheel.h"

// Binds three popup layers to the selected-graphic controller: each layer is shown, placed or
// hidden when the ControlState it watches reports a change. buildPopupLayers creates the layers
// and registers the watches, and unwatchPopups has to take the watches back before this state
// goes, since their callbacks hold a bare this. The view factories work on copies of the
// controller's callbacks and colour. After the next frame the controller also receives three
// probes that tell whether each layer exists.
void FWhiteBoardStatusState::didChangeDependencies() {
    QPointer<FWhiteBoardStatusState> self(this);
    Scheduler::instance().afterNextFrame([self] {
        if (!self || !self->selectedGraphicController) return;
        const auto key = [self](PopupLayer* FWhiteBoardStatusState::*layer) {
            return [self, layer] { return self && (self.data()->*layer) != nullptr; };
        };
        // The probes read the layer pointers when they are called, not now, so layers built later
        // are still seen.
        self->selectedGraphicController->frameInit(key(&FWhiteBoardStatusState::toolbarLayer),
                                                   key(&FWhiteBoardStatusState::colorPanelLayer),
                                                   key(&FWhiteBoardStatusState::colorWheelLayer));
    });
}

void FWhiteBoardStatusState::buildPopupLayers() {
    // Needs both the screen and the controller; an existing layer ends a second call, which would
    // otherwise double the layers and their watches.
    if (!screen || !selectedGraphicController || toolbarLayer) return;
    toolbarLayer = new PopupLayer(screen);
    colorPanelLayer = new PopupLayer(screen);
    colorWheelLayer = new PopupLayer(screen);
    // From below: toolbar, colour panel, colour wheel, whichever was shown last.
    toolbarLayer->setLayerAbove(colorPanelLayer);
    colorPanelLayer->setLayerAbove(colorWheelLayer);
    SelectedGraphicController& c = *selectedGraphicController;

    // The number stored beside each watch id tells which state issued it: 0 toolbar, 1 colour
    // panel, 2 colour wheel. unwatchPopups picks the state by it.
    popupWatches.emplace_back(0, c.toolbarState.watch([this](const ControlState& state) {
        if (!state.visible) {
            toolbarLayer->hide();
            return;
        }
        const SelectedGraphicController& ctl = *selectedGraphicController;
        SelectedGraphicsToolBar::Inputs in{ctl.onTopClick,    ctl.onBottomClick, ctl.onCopyClick,
                                           ctl.onDeleteClick, ctl.onColorClick,  state.color,
                                           ctl.allSameCategory.value()};
        toolbarLayer->show(state.position, [in](QWidget* parent) { return new SelectedGraphicsToolBar(in, parent); });
    }));
    popupWatches.emplace_back(1, c.colorPanelState.watch([this](const ControlState& state) {
        if (!state.visible) {
            colorPanelLayer->hide();
            return;
        }
        const SelectedGraphicController& ctl = *selectedGraphicController;
        // The colour is read from the toolbar's state and not from the panel's own, so panel,
        // wheel and toolbar start from the same one.
        ColorSelectView::Inputs in{ctl.onColorPicked, ctl.onShowColorWheel, ctl.toolbarState.value().color,
                                   isDarkMode};
        colorPanelLayer->show(state.position, [in](QWidget* parent) { return new ColorSelectView(in, parent); });
    }));
    popupWatches.emplace_back(2, c.colorWheelState.watch([this](const ControlState& state) {
        if (!state.visible) {
            colorWheelLayer->hide();
            return;
        }
        const SelectedGraphicController& ctl = *selectedGraphicController;
        const auto color = ctl.toolbarState.value().color;
        // A wheel already shown keeps its own colour while the drag goes on; it is placed anew.
        if (auto* wheel = qobject_cast<ToolbarColorWheel*>(colorWheelLayer->view())) {
            wheel->setInputColor(color);
            colorWheelLayer->move(state.position);
            return;
        }
        const auto pick = ctl.onColorPicked;
        colorWheelLayer->show(state.position,
                              [pick, color](QWidget* parent) { return new ToolbarColorWheel(pick, color, parent); });
    }));
}

void FWhiteBoardStatusState::unwatchPopups() {
    if (!selectedGraphicController) return;
    // An id goes back only to the state that issued it.
    for (const auto& [which, id] : popupWatches) {
        if (which == 0) selectedGraphicController->toolbarState.unwatch(id);
        if (which == 1) selectedGraphicController->colorPanelState.unwatch(id);
        if (which == 2) selectedGraphicController->colorWheelState.unwatch(id);
    }
    // Emptied so that a second call gives no id back twice.
    popupWatches.clear();
}
