#include "painter/f_action_drawer/f_action_modify_graphic_drawer.h"

#include <memory>

#include "action/f_action_modify_graphic.h"
#include "message/kiv_drawer_message_type.h"

namespace {

std::shared_ptr<FActionModifyGraphic> modifyOf(const KIVDrawerMessagePtr& message) {
    return std::dynamic_pointer_cast<FActionModifyGraphic>(message->getAction());
}

}  // namespace

FActionModifyGraphicDrawer::FActionModifyGraphicDrawer(FWhiteBoardPainter* painter)
    : FActionNormalDrawer(painter) {
    // Start and end change nothing on screen; they are claimed so that no one else handles them.
    handledTypes.insert(handledTypes.end(),
                        {KIVDrawerMessageType::modifygraphic_start, KIVDrawerMessageType::modifygraphic_doing,
                         KIVDrawerMessageType::modifygraphic_end, KIVDrawerMessageType::modifygraphic_undo,
                         KIVDrawerMessageType::modifygraphic_redo});
}

void FActionModifyGraphicDrawer::doingWithMessage(const KIVDrawerMessagePtr& message) {
    if (!message) {
        return;
    }
    switch (message->messageType) {
        case KIVDrawerMessageType::modifygraphic_doing:
            doingWithModifyDoing(message);
            break;
        case KIVDrawerMessageType::modifygraphic_undo:
            doingWithModifyUndo(message);
            break;
        case KIVDrawerMessageType::modifygraphic_redo:
            doingWithModifyRedo(message);
            break;
        default:
            break;
    }
}

void FActionModifyGraphicDrawer::doingWithModifyDoing(const KIVDrawerMessagePtr& message) {
    const auto action = modifyOf(message);
    if (!action) {
        return;
    }
    const auto page = action->getPage();
    const auto before = boundsOf(action->graphics);
    std::optional<DirtyRect> area = action->updateDoing();
    if (area) area = uniteDirty(before, area);
    if (message->isRemote) {
        area = widenByVisibleLabels(area, page);
    }
    if (!area) {
        return;
    }
    postRect(*area, FDrawerType::modify, nullptr, message->isRemote, nameLabelsOf(page), drawingListOf(page),
             page);
}

void FActionModifyGraphicDrawer::doingWithModifyUndo(const KIVDrawerMessagePtr& message) {
    const auto action = modifyOf(message);
    if (!action) {
        return;
    }
    // A property such as the stroke width changes the bound: the old one is repainted too.
    const auto before = boundsOf(action->graphics);
    postUndoRedo(uniteDirty(before, action->updateUndo()), FDrawerType::undo, action->getPage());
}

void FActionModifyGraphicDrawer::doingWithModifyRedo(const KIVDrawerMessagePtr& message) {
    const auto action = modifyOf(message);
    if (!action) {
        return;
    }
    const auto before = boundsOf(action->graphics);
    postUndoRedo(uniteDirty(before, action->updateRedo()), FDrawerType::redo, action->getPage());
}
