/*
 * Lets the user lasso graphics and then transform them through a frame. Each event is shifted to
 * canvas coordinates and recorded per pointer, then goes to one of two helpers: the selected one
 * when it accepts the down or has a transform open, otherwise the unselected one. Both work on the
 * selection held here, while the methods that build, refit and clear its frame keep the page's
 * graphics and the listeners in step.
 */
#include "gesture/f_gesture_select.h"

#include <cmath>
#include <optional>

#include "graphic/f_graphic_app_generator.h"
#include "graphic/f_graphic_manager.h"
#include "graphic/f_graphic_selected.h"
#include "graphic/f_graphic_type.h"
#include "model/f_global_data_manager.h"
#include "page/f_page.h"
#include "platform/wb_log.h"

FGestureSelect::FGestureSelect(QObject*)
    : gestureTransformAll(std::make_shared<FGestureTransformAll>()),
      selectedTouchProcess(*this),
      unSelectedTouchProcess(*this) {
    addChildGesture(gestureTransformAll);
}

FGestureSelect::~FGestureSelect() = default;

std::shared_ptr<FGraphicSelected> FGestureSelect::frame() const {
    return selectAction ? selectAction->selectedUI : nullptr;
}

bool FGestureSelect::onTouchEvent(const PointerEvent& event, QObject*) {
    const auto& g = GlobalDataManager::instance();
    PointerEvent e = event;
    // An x of 300 with a canvas offset of 80 becomes 220.
    e.position = event.position - QPointF(g.canvasOffsetX, g.canvasOffsetY);
    const int id = e.pointer;
    if (e.isDown()) {
        pointerPositions[id] = e.position;
        activePointers.insert(id);
        WbLog::log(QStringLiteral("Pointer %1 added to active pointers").arg(id));
        return onTouchDown(e);
    }
    if (e.isMove()) {
        // A pointer that is not down (a hover, or one whose down went to another tool) must not
        // count as a second pointer.
        if (!activePointers.count(id)) return false;
        pointerPositions[id] = e.position;
        return onTouchMove(e);
    }
    if (e.isUp()) {
        if (!activePointers.count(id)) {
            WbLog::log(QStringLiteral("Ignored duplicate PointerUp/PointerCancel for pointer %1").arg(id));
            return false;
        }
        // A cancel ends like an up where the pointer was last seen.
        if (e.kind == PointerEvent::Kind::cancel) {
            if (const auto it = pointerPositions.find(id); it != pointerPositions.end()) e.position = it->second;
        }
        // Both records drop the pointer before the up is handled, so getPointerCount() then covers
        // only the pointers still down: lifting one of two fingers reads 1.
        pointerPositions.erase(id);
        activePointers.erase(id);
        WbLog::log(QStringLiteral("Pointer %1 removed from active pointers").arg(id));
        return onTouchUp(e);
    }
    return false;
}

bool FGestureSelect::onTouchDown(const PointerEvent& event) {
    // A selection may decline the down, which then falls through to the unselected side.
    if (selectAction && selectedTouchProcess.onTouchDown(event)) return true;
    unSelectedTouchProcess.onTouchDown(event);
    return false;
}

bool FGestureSelect::onTouchMove(const PointerEvent& event) {
    // The open transform decides here, not the selection: moves over a selection without a
    // transform still go to the unselected side.
    if (selectedTouchProcess.transformAction) return selectedTouchProcess.onTouchMove(event);
    unSelectedTouchProcess.onTouchMove(event);
    return true;
}

bool FGestureSelect::onTouchUp(const PointerEvent&) {
    if (selectedTouchProcess.transformAction) {
        selectedTouchProcess.onTouchUp();
    } else {
        unSelectedTouchProcess.onTouchUp();
    }
    return true;
}

void FGestureSelect::selectedGraphics() {
    if (!selectAction) return;
    if (selectAction->selectedList.isEmpty()) {
        // Dropped before the listeners are told, so they find no selection here.
        selectAction = nullptr;
        notify([](FGestureSelectListener& l) { l.onUnSelect(nullptr); });
        return;
    }
    std::optional<DirtyRect> bounds;
    // The list is not empty at this point, so at least one graphic's bound goes in before the
    // result is dereferenced below.
    for (const FGraphicPtr& g : selectAction->selectedList) bounds = uniteDirty(bounds, g->getBound());
    auto selectedFrame =
        std::dynamic_pointer_cast<FGraphicSelected>(FGraphicAppGenerator::generateGraphic(FGraphicType::typeSelected));
    if (!selectedFrame) selectedFrame = std::make_shared<FGraphicSelected>();
    selectedFrame->setCircleRadius();
    // Assigned after setCircleRadius(), so this gesture's own value is the one that stays.
    selectedFrame->circleRadius = circleRadius;
    // A static member: the value applies to every frame, not just this one.
    FGraphicSelected::circleLength = circleLength;
    selectedFrame->setSelectedRect(*bounds);
    const auto& gdm = GlobalDataManager::instance();
    selectedFrame->setCanvasSize(gdm.boardWidth, gdm.boardHeight);
    selectAction->setSelectedUI(selectedFrame);
    selectAction->selected();
    if (page && page->graphicManager) page->graphicManager->addGraphic(selectedFrame);
    // The local copy keeps the selection alive during the calls, even if a listener clears
    // selectAction.
    const auto selection = selectAction;
    notify([&](FGestureSelectListener& l) { l.onSelected(selection, this); });
}

void FGestureSelect::unSelectedAll() {
    const auto selection = selectAction;
    if (!selection) return;
    if (selection->selectedUI && page && page->graphicManager) {
        page->graphicManager->removeGraphic(selection->selectedUI);
    }
    selection->end();
    selection->unSelect();
    notify([&](FGestureSelectListener& l) { l.onUnSelect(selection); });
    // A listener may have put another selection in place by now; only the one cleared here is
    // dropped.
    if (selectAction == selection) selectAction = nullptr;
}

void FGestureSelect::stop() {
    FGesture::stop();
    // The open transform ends before the selection it belongs to goes.
    if (auto action = std::exchange(selectedTouchProcess.transformAction, nullptr)) {
        selectedTouchProcess.transformState = -1;
        action->end();
    }
    unSelectedAll();
    selectedTouchProcess.stop();
    unSelectedTouchProcess.stop();
    // Ups that arrive after a tool switch go to another gesture; stale entries would count as
    // pointers still down for the rest of the session.
    pointerPositions.clear();
    activePointers.clear();
    selectedTouchProcess.lastPositions.clear();
    unSelectedTouchProcess.trackedPointer = -1;
    isMidpointScaling = false;
}

// Closes a transform: the frame is refitted to the graphics where they now are, its rotation ends,
// and the listeners show their toolbar again. A selection that has no frame yet reports nothing.
void FGestureSelect::endAction() {
    if (!selectAction) return;
    isMidpointScaling = false;
    if (const auto selectedFrame = frame()) {
        updateSelectedGraphics();
        selectedFrame->endRotate();
        const auto selection = selectAction;
        notify([&](FGestureSelectListener& l) { l.onShow(selection); });
    }
}

// Counterpart of endAction(): begins the frame's rotation and has the listeners hide their
// toolbar.
void FGestureSelect::startAction() {
    if (const auto selectedFrame = frame()) selectedFrame->beginRotate();
    const auto selection = selectAction;
    notify([&](FGestureSelectListener& l) { l.onHide(selection); });
}

// Sends only the hide report and leaves the frame's rotation alone.
void FGestureSelect::onAction() {
    const auto selection = selectAction;
    notify([&](FGestureSelectListener& l) { l.onHide(selection); });
}

void FGestureSelect::updateSelectedGraphics() {
    const auto selectedFrame = frame();
    // A frame exists only with a selectAction, so the null test on the frame also covers the
    // dereference after it.
    if (!selectedFrame || selectAction->selectedList.isEmpty()) return;
    std::optional<DirtyRect> bounds;
    for (const FGraphicPtr& g : selectAction->selectedList) bounds = uniteDirty(bounds, g->getBound());
    if (bounds) selectedFrame->setSelectedRect(*bounds);
}

// Signed angle in radians at c, turning from a to b, taken from the cross and dot products. With c
// at (0,0), a at (1,0) and b at (0,1), the cross product is 1 and the dot product 0, giving pi/2,
// which is clockwise on a screen whose y grows downwards. A point lying on c gives zero for both
// products and an angle of 0.
double FGestureSelect::getRotateAngle(QPointF a, QPointF b, QPointF c) {
    const QPointF u = a - c;
    const QPointF v = b - c;
    return std::atan2(u.x() * v.y() - u.y() * v.x(), u.x() * v.x() + u.y() * v.y());
}
