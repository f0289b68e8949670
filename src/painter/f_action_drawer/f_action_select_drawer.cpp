#include "painter/f_action_drawer/f_action_select_drawer.h"

#include <memory>

#include "action/f_action_select.h"
#include "graphic/f_graphic.h"
#include "graphic/f_graphic_dash_line.h"
#include "graphic/f_graphic_selected.h"
#include "message/kiv_drawer_message_type.h"

namespace {

std::shared_ptr<FActionSelect> selectOf(const KIVDrawerMessagePtr& message) {
    return std::dynamic_pointer_cast<FActionSelect>(message->getAction());
}

}  // namespace

FActionSelectDrawer::FActionSelectDrawer(FWhiteBoardPainter* painter) : FActionNormalDrawer(painter) {
    using T = KIVDrawerMessageType;
    // selected_start is claimed only: the lasso has nothing to show before it moves.
    handledTypes.insert(handledTypes.end(), {T::selected_start, T::selected_doing, T::selected_end,
                                             T::selected_unselect, T::selected_selected});
}

void FActionSelectDrawer::doingWithMessage(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return;
    }
    switch (message->messageType) {
        case KIVDrawerMessageType::selected_doing:
            doingWithSelect(message);
            break;
        case KIVDrawerMessageType::selected_end:
            doingWithSelectEnd(message);
            break;
        case KIVDrawerMessageType::selected_selected:
            doingWithSelectSelected(message);
            break;
        case KIVDrawerMessageType::selected_unselect:
            doingWithSelectUnSelected(message);
            break;
        default:
            break;
    }
}

void FActionSelectDrawer::doingWithSelect(const KIVDrawerMessagePtr& message) {
    const auto action = selectOf(message);
    if (!action) {
        return;
    }
    const auto page = action->getPage();
    std::optional<DirtyRect> area = action->updateDoing();
    if (message->isRemote) {
        area = widenByVisibleLabels(area, page);
    }
    if (!area) {
        return;
    }
    postRect(*area, FDrawerType::doing, action->lassoLine, message->isRemote, nameLabelsOf(page),
             FRedrawModel::emptyList(), page);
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
    postRect(*area, FDrawerType::end, nullptr, false, FRedrawModel::emptyList(), FRedrawModel::emptyList(),
             page);
}

void FActionSelectDrawer::doingWithSelectSelected(const KIVDrawerMessagePtr& message) {
    const auto action = selectOf(message);
    if (!action || !action->selectedUI) {
        return;
    }
    const auto page = action->getPage();
    const auto area = widenByVisibleLabels(action->selectedUI->getBound(), page);
    postRect(*area, FDrawerType::selected, nullptr, false, FRedrawModel::emptyList(), drawingListOf(page),
             page);
}

void FActionSelectDrawer::doingWithSelectUnSelected(const KIVDrawerMessagePtr& message) {
    const auto action = selectOf(message);
    if (!action || !action->selectedUI) {
        return;
    }
    const auto page = action->getPage();
    action->selectedUI->visible = false;
    const auto area = widenByVisibleLabels(action->selectedUI->getBound(), page);
    postRect(*area, FDrawerType::unSelected, nullptr, false, FRedrawModel::emptyList(), drawingListOf(page),
             page);
}
