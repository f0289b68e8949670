/*
 * Shows the lasso and the selection frame. The doing and end steps let the action update the lasso
 * and repaint the area it returns. The selected and unselect steps make no such update: they take
 * their area from the frame's bound and hand over the page's drawing list, from which the repaint
 * draws or omits the frame.
 */
#include "painter/f_action_drawer/f_action_select_drawer.h"

#include <memory>

#include "action/f_action_select.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_dash_line.h"
#include "graphic/f_graphic_selected.h"
#include "message/kiv_drawer_message_type.h"

namespace {

using T = KIVDrawerMessageType;

// Gives null for a message with another kind of action, which makes the steps return early. The
// message itself must not be null.
std::shared_ptr<FActionSelect> selectOf(const KIVDrawerMessagePtr& message) {
    return std::dynamic_pointer_cast<FActionSelect>(message->getAction());
}

}  // namespace

// selected_start is claimed only: the lasso has nothing to show before it moves.
FActionSelectDrawer::FActionSelectDrawer(DrawerContext* painter)
    : StepTableDrawer(painter, {
                                   {T::selected_start},
                                   {T::selected_doing, &FActionSelectDrawer::doingWithSelect},
                                   {T::selected_end, &FActionSelectDrawer::doingWithSelectEnd},
                                   {T::selected_unselect, &FActionSelectDrawer::doingWithSelectUnSelected},
                                   {T::selected_selected, &FActionSelectDrawer::doingWithSelectSelected},
                               }) {}

void FActionSelectDrawer::doingWithSelect(const KIVDrawerMessagePtr& message) {
    const auto action = selectOf(message);
    if (!action) {
        return;
    }
    const auto page = action->getPage();
    std::optional<DirtyRect> area = action->updateDoing();
    // Only a remote lasso widens the area by the visible labels; none stays none, so an update
    // without an area still posts nothing.
    if (message->isRemote) {
        area = widenByVisibleLabels(area, page);
    }
    if (!area) {
        return;
    }
    // No graphics list is given, because the lasso is painted over the existing content picture
    // and needs no rebuild.
    postRect(*area, {.drawerType = FDrawerType::doing,
                     .liveGraphic = action->lassoLine,
                     .isRemote = message->isRemote,
                     .overlayGraphics = nameLabelsOf(page),
                     .page = page});
}

void FActionSelectDrawer::doingWithSelectEnd(const KIVDrawerMessagePtr& message) {
    const auto action = selectOf(message);
    if (!action) {
        return;
    }
    const auto page = action->getPage();
    const auto area = widenByVisibleLabels(action->updateEnd(), page);
    if (!area) {
        return;
    }
    // The repaint shows the content without the lasso; the labels still shown are painted over it.
    postRect(*area, {.drawerType = FDrawerType::end, .page = page});
}

void FActionSelectDrawer::doingWithSelectSelected(const KIVDrawerMessagePtr& message) {
    const auto action = selectOf(message);
    // The action may hold no frame, and then there is neither a bound nor anything to show.
    if (!action || !action->selectedUI) {
        return;
    }
    const auto page = action->getPage();
    const auto area = widenByVisibleLabels(action->selectedUI->getBound(), page);
    // The area can be dereferenced without a test: it starts from a real bound, and widening never
    // turns a value into none. The step leaves the frame's visible flag as it finds it.
    postRect(*area, {.drawerType = FDrawerType::selected, .graphics = drawingListOf(page), .page = page});
}

void FActionSelectDrawer::doingWithSelectUnSelected(const KIVDrawerMessagePtr& message) {
    const auto action = selectOf(message);
    if (!action || !action->selectedUI) {
        return;
    }
    const auto page = action->getPage();
    // Hidden before the task is posted, because the repaint reads the drawing list when it runs
    // and would otherwise draw the frame again.
    action->selectedUI->visible = false;
    // A hidden graphic still has its bound, and that is the area the frame must be cleared from.
    const auto area = widenByVisibleLabels(action->selectedUI->getBound(), page);
    postRect(*area, {.drawerType = FDrawerType::unSelected, .graphics = drawingListOf(page), .page = page});
}
