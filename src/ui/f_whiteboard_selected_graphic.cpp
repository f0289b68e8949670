/*
 * Places the floating controls of a selection (toolbar, colour panel, colour wheel) and turns
 * their clicks into actions on the selected graphics. Selecting shows the toolbar and binds the
 * commands to that selection; unselecting hides the controls and unbinds them. Showing and hiding
 * go through afterFrame, so positions are worked out from the sizes and bounds at that time.
 * Colour picks run as local previews that share savedProps and lastPreviewColor_, and closing the
 * panel turns them into one committed action. The layer keys must be set through frameInit first,
 * since the controls stay off without them.
 */
#include "ui/f_whiteboard_selected_graphic.h"

#include <algorithm>
#include <exception>
#include <glm/gtc/matrix_transform.hpp>

#include "action/f_action_app_generator.h"
#include "action/f_action_copy.h"
#include "action/f_action_delete.h"
#include "action/f_action_manager.h"
#include "action/f_action_modify_graphic.h"
#include "action/f_action_select.h"
#include "action/f_action_type.h"
#include "gesture/f_gesture_select.h"
#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_selected.h"
#include "graphic/f_graphic_type.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "parser/f_parser_utils.h"
#include "platform/scheduler.h"
#include "platform/wb_log.h"

namespace {
constexpr double kCopyOffset = 50.0;

// Size and offset of the drawing area. Control positions include the offset, so the visible range
// is ox to W + ox across and oy to H + oy down.
struct Canvas {
    double W, H, ox, oy;
};
// Read anew on each call, so a task that runs after a resize places its control by the new size.
Canvas canvas() {
    const auto& g = GlobalDataManager::instance();
    return {static_cast<double>(g.drawerWidth), static_cast<double>(g.drawerHeight), g.canvasOffsetX,
            g.canvasOffsetY};
}

// The margin by which the frame's bound exceeds the frame itself.
double frameMargin(const FGraphicSelected& frame) {
    // A rotation knob counts when it has both a size of at least 1 and a bitmap.
    const bool knob = frame.rotationHandleSize >= 1 && !frame.rotationHandleBitmap.isNull();
    // With a circle radius of 10, a knob of size 30 gives max(10, 30 * 0.6 + 15) = 33; without a
    // knob the result is max(10, 8) = 10.
    return std::max(frame.circleRadius, knob ? frame.rotationHandleSize * 0.6 + 15 : 8.0);
}

// None for an empty list, which copyItemClick tests before it builds a frame.
std::optional<DirtyRect> unionOfBounds(const QList<FGraphicPtr>& graphics) {
    std::optional<DirtyRect> r;
    for (const FGraphicPtr& g : graphics) r = uniteDirty(r, g->getBound());
    return r;
}
}  // namespace

SelectedGraphicController::SelectedGraphicController() = default;

SelectedGraphicController::~SelectedGraphicController() = default;

// The tasks capture `this`, and the scheduler may still hold one when the controller is destroyed.
// The weak token expires with alive_, and the task is then skipped.
void SelectedGraphicController::afterFrame(std::function<void()> task) {
    std::weak_ptr<int> alive = alive_;
    Scheduler::instance().afterNextFrame([alive, task = std::move(task)] {
        if (!alive.expired()) task();
    });
}

void SelectedGraphicController::frameInit(PopupLayerKey toolbar, PopupLayerKey colorPanel, PopupLayerKey colorWheel) {
    toolbarKey = std::move(toolbar);
    colorPanelKey = std::move(colorPanel);
    colorWheelKey = std::move(colorWheel);
}

void SelectedGraphicController::onSelected(const std::shared_ptr<FActionSelect>& selection, FGestureSelect* gesture) {
    WbLog::log("SelectedGraphicController: onSelected 被选中执行");
    showToolbar(selection);
    if (!toolbarKey || !selection) return;
    // Set after the null check, because the list is read straight from the selection.
    allSameCategory.set(areAllTypesSame(selection->selectedList));
    // A command ends the selection, which unbinds the commands while one of them runs: each works
    // on copies of what its closure holds.
    using Command = void (SelectedGraphicController::*)(const std::shared_ptr<FActionSelect>&, FGestureSelect*);
    const auto bind = [this, selection, gesture](Command command) {
        return [this, selection, gesture, command] {
            SelectedGraphicController* const self = this;
            const std::shared_ptr<FActionSelect> s = selection;
            FGestureSelect* const g = gesture;
            (self->*command)(s, g);
        };
    };
    // Not made with `bind`, as showColorPanel takes no gesture; it copies its captures for the
    // same reason.
    onColorClick = [this, selection] {
        SelectedGraphicController* const self = this;
        const std::shared_ptr<FActionSelect> s = selection;
        self->showColorPanel(s);
    };
    onTopClick = bind(&SelectedGraphicController::topItemClick);
    onBottomClick = bind(&SelectedGraphicController::bottomItemClick);
    onCopyClick = bind(&SelectedGraphicController::copyItemClick);
    onDeleteClick = bind(&SelectedGraphicController::deleteItemClick);
}

void SelectedGraphicController::onUnSelect(const std::shared_ptr<FActionSelect>& selection) {
    WbLog::log("SelectedGraphicController: onUnSelect 被执行");
    // Comes while the selection still has its graphics: hiding the toolbar closes the colour
    // panel, which may commit the previewed colour to them.
    if (toolbarKey) hideToolbar(selection);
    // The commands hold the gesture, which a new join may drop; an ended selection has nothing
    // left for them to act on.
    onTopClick = onBottomClick = onCopyClick = onDeleteClick = onColorClick = nullptr;
}

void SelectedGraphicController::onShow(const std::shared_ptr<FActionSelect>& selection) {
    WbLog::log("SelectedGraphicController: onShow");
    showToolbar(selection);
}

void SelectedGraphicController::onHide(const std::shared_ptr<FActionSelect>& selection) { hideToolbar(selection); }

// Accepts a colour written as a string or as an integer; a missing key, another JSON type or a
// string that fails to parse gives none.
std::optional<QColor> SelectedGraphicController::colorOfProperty(const ordered_json& props) {
    if (!props.is_object()) return std::nullopt;
    const auto it = props.find("color");
    if (it == props.end()) return std::nullopt;
    if (it->is_string()) {
        try {
            return ParserUtils::hexStringToColor(it->get<QString>());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // The low 32 bits are read as ARGB, so the signed form -65536 and the unsigned 4294901760 both
    // give 0xFFFF0000, opaque red.
    if (it->is_number_integer()) return QColor::fromRgba(static_cast<QRgb>(it->get<std::int64_t>() & 0xFFFFFFFF));
    return std::nullopt;
}

void SelectedGraphicController::showToolbar(const std::shared_ptr<FAction>& action) {
    WbLog::log("SelectedGraphicController: showToolbar");
    const auto selection = std::dynamic_pointer_cast<FActionSelect>(action);
    if (!selection || !selection->selectedUI || !toolbarKey) return;
    // The first graphic's colour stands for the whole selection; an empty selection gives an empty
    // object and so no colour.
    const ordered_json props =
        selection->selectedList.isEmpty() ? ordered_json::object() : selection->selectedList.first()->getProps();
    const auto frame = selection->selectedUI;
    // The frame and the properties are those of the call; the frame's bound, the toolbar size and
    // the canvas are read when the task runs.
    afterFrame([this, frame, props] {
        if (!toolbarKey || !toolbarKey()) return;
        const DirtyRect b = frame->layoutBound();
        const double g = frameMargin(*frame);
        const Canvas c = canvas();
        const double w = toolbarSize.width(), h = toolbarSize.height();
        // Below the frame if it fits, else above it, else at the top edge. With H = 600, no
        // offset, a bound from 400 to 580 and h = 40, 580 + 40 passes 600, so y becomes 400 - 40 =
        // 360.
        double y = b.bottom + c.oy;
        if (y + h > c.H + c.oy) y = b.top - h + c.oy;
        if (y < c.oy) y = c.oy;
        // The bound is wider than the frame by the margin, so adding it lines the toolbar up with
        // the frame's own left side.
        double x = b.left + g + c.ox;
        if (x < c.ox) x = c.ox;
        if (x + w > c.W + c.ox) x = c.W - w + c.ox;
        toolbarState.set(ControlState{true, QPointF(x, y), colorOfProperty(props)});
    });
}

void SelectedGraphicController::hideToolbar(const std::shared_ptr<FActionSelect>& selection) {
    if (!toolbarKey) return;
    afterFrame([this] { toolbarState.set(ControlState::hidden()); });
    hideColorPanel(selection);
}

void SelectedGraphicController::showColorPanel(const std::shared_ptr<FActionSelect>& selection) {
    if (!selection || !selection->selectedUI || !toolbarKey || !colorPanelKey) return;
    // Each pick is a preview, as `commit` is left out; hideColorPanel makes the commit.
    onColorPicked = [this, selection](const QColor& c) { makeModifyAction(selection, c); };
    onShowColorWheel = [this] { showColorWheel(); };
    const auto frame = selection->selectedUI;
    afterFrame([this, frame] {
        if (!colorPanelKey || !colorPanelKey()) return;
        const DirtyRect b = frame->layoutBound();
        const Canvas c = canvas();
        // Read inside the task, since the toolbar's position is itself set by a task after a
        // frame.
        const QPointF t = toolbarState.value().position;
        const double pw = colorPanelSize.width(), ph = colorPanelSize.height();
        const double w = toolbarSize.width(), h = toolbarSize.height();
        // Eight units under the toolbar; without room there, eight above the selection frame
        // rather than above the toolbar, which may lie below the frame.
        double y = t.y() + h + 8;
        if (y + ph > c.H + c.oy) y = b.top - ph + c.oy - 8;
        if (y < c.oy) y = c.oy;
        // Centred on the toolbar: at x = 100, a toolbar 200 wide and a panel 160 wide give 100 +
        // 40 / 2 = 120.
        double x = t.x() + (w - pw) / 2;
        if (x < c.ox) x = c.ox;
        if (x + pw > c.W + c.ox) x = c.W - pw + c.ox;
        colorPanelState.set(ControlState{true, QPointF(x, y), std::nullopt});
    });
}

void SelectedGraphicController::hideColorPanel(const std::shared_ptr<FActionSelect>& selection) {
    if (!colorPanelKey) return;
    // Visibility decides just the hiding; the commit below depends on whether a colour was
    // previewed.
    if (colorPanelState.value().visible) {
        afterFrame([this] { colorPanelState.set(ControlState::hidden()); });
    }
    // Only a panel that previewed a colour commits one: closing it untouched recolours nothing. The
    // commit takes the colour chosen last, not the graphic's, which the preview's drawer step may
    // not have reached yet.
    if (lastPreviewColor_ && selection && !selection->selectedList.isEmpty() &&
        selection->selectedList.first()->getProps().contains("color")) {
        makeModifyAction(selection, *lastPreviewColor_, true);
    }
    hideColorWheel();
}

void SelectedGraphicController::showColorWheel() {
    if (!colorPanelKey || !colorWheelKey) return;
    afterFrame([this] {
        if (!colorWheelKey || !colorWheelKey()) return;
        const Canvas c = canvas();
        const QPointF panel = colorPanelState.value().position;
        const double pw = colorPanelSize.width();
        const double ww = colorWheelSize.width(), wh = colorWheelSize.height();
        double y = panel.y();
        if (y + wh > c.H + c.oy) y = c.H + c.oy - wh;
        if (y < c.oy) y = c.oy;
        // Right of the panel, else left of it, else against the canvas's right edge. With W = 600,
        // no offset, a panel at 200 of width 200 and a wheel of 250: 408 + 250 passes 600, 200 -
        // 250 - 8 is negative, so x = 350 and the wheel overlaps the panel.
        double x = panel.x() + pw + 8;
        if (x < c.ox) x = c.ox;
        if (x + ww > c.W + c.ox) {
            x = panel.x() - ww - 8;
            if (x < c.ox) x = c.W - ww + c.ox;
        }
        colorWheelState.set(ControlState{true, QPointF(x, y), std::nullopt});
    });
}

void SelectedGraphicController::hideColorWheel() {
    if (!colorWheelKey || !colorWheelState.value().visible) return;
    afterFrame([this] { colorWheelState.set(ControlState::hidden()); });
}

// Runs one colour change as a complete modify action, either as a preview that leaves no entry in
// the action manager or as the commit that stays there.
void SelectedGraphicController::makeModifyAction(const std::shared_ptr<FActionSelect>& selection, const QColor& color,
                                                 bool commit) {
    if (!selection || !selection->selectedUI) return;
    const auto page = selection->getPage();
    if (!page) return;
    auto m = std::dynamic_pointer_cast<FActionModifyGraphic>(
        FActionAppGenerator::generateActionWithUserInfo(page, FActionType::action_modifygraphic, selection->userInfo));
    if (!m) return;
    m->selectedUI = selection->selectedUI;
    m->graphics = selection->selectedList;
    m->start();
    if (commit) {
        // The graphics already show the previewed colour when this action starts, so its own
        // originalProps would hold that. For red graphics previewed blue and then green, the
        // commit must record red as the original.
        m->originalProps = savedProps;
    } else if (savedProps.empty()) {
        // Taken from the first preview alone; later ones start from graphics that are already
        // recoloured.
        savedProps = m->originalProps;
    }
    m->doing(m->applyColorToGraphics(color));
    // Previews stay local. The flag is set ahead of end(), so it holds by the time the action
    // finishes.
    m->sendToRemote = commit;
    m->end();
    if (commit) {
        savedProps = ordered_json::object();
        lastPreviewColor_.reset();
    } else {
        // Otherwise each colour tried would leave its own action behind.
        if (page->actionManager) page->actionManager->removeAction(m);
        lastPreviewColor_ = color;
    }
    toolbarState.set(toolbarState.value().copyWith(color));
}

// If no modify action comes back, the order stays as it was but the selection still ends.
void SelectedGraphicController::zOrderCommand(const std::shared_ptr<FActionSelect>& selection,
                                              FGestureSelect* gesture, bool toFront) {
    if (!selection) return;
    const auto page = selection->getPage();
    auto m = std::dynamic_pointer_cast<FActionModifyGraphic>(
        FActionAppGenerator::generateActionWithUserInfo(page, FActionType::action_modifygraphic, selection->userInfo));
    if (m) {
        m->selectedUI = selection->selectedUI;
        m->graphics = selection->selectedList;
        m->start();
        m->doing(toFront ? m->applyTopToStack() : m->applyBackToStack());
        m->end();
    }
    // Last, because ending the selection unbinds the command that is running.
    if (gesture) gesture->unSelectedAll();
}

void SelectedGraphicController::topItemClick(const std::shared_ptr<FActionSelect>& selection, FGestureSelect* gesture) {
    zOrderCommand(selection, gesture, true);
}

void SelectedGraphicController::bottomItemClick(const std::shared_ptr<FActionSelect>& selection,
                                                FGestureSelect* gesture) {
    zOrderCommand(selection, gesture, false);
}

void SelectedGraphicController::deleteItemClick(const std::shared_ptr<FActionSelect>& selection,
                                                FGestureSelect* gesture) {
    if (!selection) return;
    auto d = std::dynamic_pointer_cast<FActionDelete>(FActionAppGenerator::generateActionWithUserInfo(
        selection->getPage(), FActionType::action_delete, selection->userInfo));
    if (d) {
        // The action gets its own list of the graphics before the selection is ended below.
        d->graphics = selection->selectedList;
        d->start();
        d->doing();
        d->end();
    }
    if (gesture) gesture->unSelectedAll();
}

void SelectedGraphicController::copyItemClick(const std::shared_ptr<FActionSelect>& selection, FGestureSelect* gesture) {
    if (!selection || selection->selectedList.isEmpty()) return;
    const auto page = selection->getPage();
    if (!page) return;
    auto copy = std::dynamic_pointer_cast<FActionCopy>(
        FActionAppGenerator::generateActionWithUserInfo(page, FActionType::action_copy, selection->userInfo));
    if (!copy) return;
    // Fills `copies`, which the rest of the method moves, selects and frames.
    copy->setCopyList(selection->selectedList);
    if (copy->copies.isEmpty()) {
        // Nothing could be cloned: no undo step that does nothing.
        if (page->actionManager) page->actionManager->removeAction(copy);
        return;
    }
    // The copies are moved before start() and end(), so the action finishes with them in their
    // shifted place and they don't cover their sources.
    const glm::dmat4 shift = glm::translate(glm::dmat4(1.0), glm::dvec3(kCopyOffset, kCopyOffset, 0));
    for (const FGraphicPtr& g : copy->copies) {
        g->transform(shift);
        g->transformEnd();
    }
    const Canvas c = canvas();
    // The same shift as a fraction of the canvas: 50 on a width of 1000 is 0.05. A canvas without
    // size gives 0 instead of a division by zero.
    copy->offsetRatio = QPointF(c.W > 0 ? kCopyOffset / c.W : 0, c.H > 0 ? kCopyOffset / c.H : 0);
    copy->start();
    copy->end();
    // The old selection must end before the new one is set up, or this call would end the new one.
    if (gesture) gesture->unSelectedAll();

    auto next = std::dynamic_pointer_cast<FActionSelect>(
        FActionAppGenerator::generateActionWithUserInfo(page, FActionType::action_select, selection->userInfo));
    auto frame = std::dynamic_pointer_cast<FGraphicSelected>(
        FGraphicAppGenerator::generateGraphic(FGraphicType::typeSelected));
    const auto bounds = unionOfBounds(copy->copies);
    // The copy is already complete here; without a frame or bounds the copies just stay
    // unselected.
    if (!next || !frame || !bounds) return;
    // The selection of the copies is local, unlike the copy action, whose flag is left as
    // generated.
    next->sendToRemote = false;
    next->selectedList = copy->copies;
    frame->setCircleRadius();
    // A static member, so the value holds for all selection frames, not just this one.
    FGraphicSelected::circleLength = 30.0;
    frame->setSelectedRect(*bounds);
    const auto& gdm = GlobalDataManager::instance();
    frame->setCanvasSize(gdm.boardWidth, gdm.boardHeight);
    next->setSelectedUI(frame);
    next->selected();
    // The gesture must know the new selection, so that its next unSelectedAll ends this one.
    if (gesture) gesture->selectAction = next;
    // Rebinds the commands to the copies, so a second click on copy duplicates the copies, another
    // 50 units on.
    onSelected(next, gesture);
    if (page->graphicManager) page->graphicManager->addGraphic(frame);
}

// Types outside the table belong to no category and give none.
std::optional<std::vector<int>> SelectedGraphicController::getCategory(int typeId) {
    static const std::vector<std::vector<int>> categories = {
        {FGraphicType::typeTriangle, FGraphicType::typePentagon, FGraphicType::typeCircle,
         FGraphicType::typeCapsuleRect, FGraphicType::typeHexagon, FGraphicType::typeQuadrilateral},
        {FGraphicType::typeLine, FGraphicType::typeArrowLine},
        {FGraphicType::typeTrace},
        {FGraphicType::typeText},
    };
    for (const auto& category : categories) {
        if (std::find(category.begin(), category.end(), typeId) != category.end()) return category;
    }
    return std::nullopt;
}

bool SelectedGraphicController::areAllTypesSame(const QList<FGraphicPtr>& graphics) {
    // Fewer than two graphics count as alike whatever their type, even one that the table does not
    // list.
    if (graphics.size() < 2) return true;
    // The first graphic sets the category the others must be in: a triangle and a circle match, a
    // line and a trace don't. If its type has no category the answer is false, even when all the
    // types are equal.
    const auto category = getCategory(graphics.first()->getType());
    if (!category) return false;
    return std::all_of(graphics.begin(), graphics.end(), [&](const FGraphicPtr& g) {
        return std::find(category->begin(), category->end(), g->getType()) != category->end();
    });
}
