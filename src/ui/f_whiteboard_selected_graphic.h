#pragma once

#include <QColor>
#include <QList>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gesture/f_gesture_select_listener.h"
#include "graphic/f_graphic.h"
#include "platform/json_qstring.h"
#include "platform/watched_value.h"
#include "ui/control_state.h"

class FActionSelect;
class FAction;
class FGestureSelect;

// Key of one of the screen's popup layers: answers whether that layer is mounted now. An empty
// function is "no key".
using PopupLayerKey = std::function<bool()>;

// The model behind the floating toolbar, colour panel and colour wheel of a selection: where each
// is shown (beside the frame, inside the canvas) and the toolbar's commands as actions.
class SelectedGraphicController : public FGestureSelectListener {
public:
    SelectedGraphicController();
    ~SelectedGraphicController() override;
    SelectedGraphicController(const SelectedGraphicController&) = delete;
    SelectedGraphicController& operator=(const SelectedGraphicController&) = delete;

    WatchedValue<ControlState> toolbarState;
    WatchedValue<ControlState> colorPanelState;
    WatchedValue<ControlState> colorWheelState;
    WatchedValue<bool> allSameCategory{false};
    PopupLayerKey toolbarKey;
    PopupLayerKey colorPanelKey;
    PopupLayerKey colorWheelKey;
    std::function<void()> onTopClick;
    std::function<void()> onBottomClick;
    std::function<void()> onCopyClick;
    std::function<void()> onDeleteClick;
    std::function<void()> onColorClick;
    std::function<void(const QColor&)> onColorPicked;
    std::function<void()> onShowColorWheel;
    // Graphic id -> properties from before the first colour preview.
    ordered_json savedProps = ordered_json::object();
    QSizeF toolbarSize{232, 56};
    QSizeF colorPanelSize{250, 109.6};
    QSizeF colorWheelSize{182, 262};

    void frameInit(PopupLayerKey toolbar, PopupLayerKey colorPanel, PopupLayerKey colorWheel);

    void onSelected(const std::shared_ptr<FActionSelect>& selection, FGestureSelect* gesture) override;
    void onUnSelect(const std::shared_ptr<FActionSelect>& selection) override;
    void onShow(const std::shared_ptr<FActionSelect>& selection) override;
    void onHide(const std::shared_ptr<FActionSelect>& selection) override;

    void showToolbar(const std::shared_ptr<FAction>& action);
    void hideToolbar(const std::shared_ptr<FActionSelect>& selection);
    void showColorPanel(std::shared_ptr<FActionSelect> selection);
    void hideColorPanel(const std::shared_ptr<FActionSelect>& selection);
    void showColorWheel();
    void hideColorWheel();

    // A preview recolours the selection locally and leaves no history entry; a commit leaves one
    // modify action, sent to the peers, whose undo restores the colours from before the first preview.
    void makeModifyAction(const std::shared_ptr<FActionSelect>& selection, const QColor& color, bool commit = false);

    // The commands take the selection by value: ending the selection inside a command drops the
    // callback that holds it.
    void topItemClick(std::shared_ptr<FActionSelect> selection, FGestureSelect* gesture);
    void bottomItemClick(std::shared_ptr<FActionSelect> selection, FGestureSelect* gesture);
    void copyItemClick(std::shared_ptr<FActionSelect> selection, FGestureSelect* gesture);
    void deleteItemClick(std::shared_ptr<FActionSelect> selection, FGestureSelect* gesture);

    // The type ids of a graphic type's category, or none.
    [[nodiscard]] static std::optional<std::vector<int>> getCategory(int typeId);
    [[nodiscard]] static bool areAllTypesSame(const QList<FGraphicPtr>& graphics);
    // A "color" property value as a colour: colour text or an ARGB number; none for anything else.
    [[nodiscard]] static std::optional<QColor> colorOfProperty(const ordered_json& props);

private:
    void zOrderCommand(std::shared_ptr<FActionSelect> selection, FGestureSelect* gesture, bool toFront);
    void afterFrame(std::function<void()> task);
    // The colour last previewed since the panel opened, committed when it closes.
    std::optional<QColor> lastPreviewColor_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
